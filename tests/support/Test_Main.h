// The shared main of the test programs (Test_Main.cpp): it registers the
// built-in functions and variables as the program does, so they keep the
// identifiers they have there, then the test units' own, then runs the tests.
#pragma once

// Has `registration` run by the test main after the built-in functions and
// variables are registered; returns true. For a test unit's own functions or
// variables, at namespace scope:
//   const bool kRegistered = RegisterForTests([] { RegisterFunction("test_any", &F_Any, -1); });
bool RegisterForTests(void (*registration)());
