// Helpers shared by the compiler and interpreter tests: test functions and a
// built-in variable registered for these tests, and a printed form of a code
// tree.
#pragma once

#include <string>
#include <string_view>

#include "code/Code_Main.h"

// The printed form of a tree: constants as numbers or 'strings', variables
// as name@target (fixed) or name[target,indices...], calls as name(args),
// operators as (code left right), statements as {kind children...}.
std::string DumpTree(const RToken& node);

// Compiles a text; returns "" on success or the formed message.
std::string CompileMessage(std::string_view text, bool expression = false);
