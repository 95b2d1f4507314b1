// The interpreter's benchmark workloads, written in the game's language. The
// same work is written in Lua in interpreter_workloads.lua, so that
// compare_lua.sh can time both side by side.
#pragma once

struct RWorkload {
  const char* name;
  const char* code;  // a program; its return value is the workload's answer
  // Runs of the workload in one whole game: enough for the game to take
  // a second or two, so that start-up's noise is small beside the work.
  int game_runs;
};

// A script the workloads call.
inline constexpr const char* kFibScriptName = "fib";
inline constexpr const char* kFibScript =
    "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);";

inline constexpr RWorkload kWorkloads[] = {
    {"arith_local",
     "var i, s; s = 0; for (i = 0; i < 1000000; i += 1) { s += i * 2 - 1; } return s;",
     200},
    {"instance_vars",
     "var i; xx = 0; yy = 0; for (i = 0; i < 300000; i += 1) { xx = xx + 1; yy = yy + xx * 2; } "
     "return yy;",
     200},
    {"array_1d",
     "var a, i, s; for (i = 0; i < 30000; i += 1) { a[i] = i; } s = 0; "
     "for (i = 0; i < 30000; i += 1) { s += a[i]; } return s;",
     2000},
    {"string_build",
     "var s, i; s = ''; for (i = 0; i < 10000; i += 1) "
     "{ s += string(i mod 10) + string_copy('abcdef', 1 + i mod 5, 1); } return string_length(s);",
     400},
    {"fib_25", "return fib(25);", 300},
    {"array_2d",
     "var g, i, j, s; for (i = 0; i < 300; i += 1) { for (j = 0; j < 300; j += 1) "
     "{ g[i, j] = i + j; } } s = 0; for (i = 0; i < 300; i += 1) { for (j = 0; j < 300; j += 1) "
     "{ s += g[i, j]; } } return s;",
     600},
};
