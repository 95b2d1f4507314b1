// Calling the data structure functions through the registry, as game code
// does, and watching the error channel.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "code/Code_Function.h"
#include "code/Code_Random.h"
#include "structures/Support_Data_Structures.h"

inline RValue R(double v) { return RValue::Real(v); }
inline RValue S(std::string_view s) { return RValue::String(s); }

// Calls a registered function with the given arguments (the declared count
// must match) and returns its result.
inline RValue Call(std::string_view name, std::initializer_list<RValue> args) {
  const int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  if (id < 0) return RValue();
  const RFunction& f = BuiltinFunction(id);
  EXPECT_EQ(f.argc, static_cast<int>(args.size())) << name;
  RValue argv[kMaxFunctionArguments];
  int i = 0;
  for (const RValue& a : args) argv[i++] = a;
  RValue result;
  f.handler(nullptr, nullptr, i, result, argv);
  return result;
}

inline double Num(std::string_view name, std::initializer_list<RValue> args) {
  const RValue r = Call(name, args);
  EXPECT_FALSE(r.IsString()) << name;
  return r.real;
}

// What the call wrote to the error channel.
inline std::string ErrorsOf(std::string_view name, std::initializer_list<RValue> args) {
  testing::internal::CaptureStderr();
  Call(name, args);
  return testing::internal::GetCapturedStderr();
}

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline bool SameValue(const RValue& a, const RValue& b) {
  if (a.IsString() != b.IsString()) return false;
  if (a.IsString()) return a.str.view() == b.str.view();
  return a.real == b.real || (a.real != a.real && b.real != b.real);
}

#define EXPECT_VALUE(actual, expected)                                           \
  do {                                                                           \
    const RValue a_ = (actual), e_ = (expected);                                 \
    EXPECT_TRUE(SameValue(a_, e_))                                               \
        << #actual << ": " << (a_.IsString() ? "'" + a_.str.str() + "'"          \
                                             : std::to_string(a_.real))          \
        << " expected " << (e_.IsString() ? "'" + e_.str.str() + "'"             \
                                          : std::to_string(e_.real));            \
  } while (0)

// Every test starts from empty tables, the default precision and a fixed
// random seed.
class DsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllDataStructures();
    RandomSeed(12345);
  }
  void TearDown() override { ReleaseAllDataStructures(); }
};

inline const char kNoSuchStructure[] = "Data structure with index does not exist.";
