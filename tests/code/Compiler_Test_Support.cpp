/*
 * Registers test-only functions and a read-only built-in variable before the tests run. It also
 * turns a code tree into a compact string, so a compiler test can check a whole tree in one
 * assertion. DumpTree recurses through the children, with Children building the space-separated
 * tails. CompileMessage wraps one compile and hands back the formed error message.
 */
#include "Compiler_Test_Support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "code/Code_Error_Compile.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"
#include "support/Test_Main.h"

namespace {

void F_TestIdentity(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
  if (argc > 0) result = args[0];
}

void F_TestCount(CInstance*, CInstance*, int argc, RValue& result, RValue*) {
  result.SetReal(argc);
}

// test_two and test_none share the counting function, so a call's result shows how many arguments
// reached it; test_any hands back its first argument.
[[maybe_unused]] const bool kTestFunctions = RegisterForTests([] {
  RegisterFunction("test_any", &F_TestIdentity, -1);
  RegisterFunction("test_two", &F_TestCount, 2);
  RegisterFunction("test_none", &F_TestCount, 0);
});

// Reads as 100 plus the index it is read at, so index 2 gives 102; it never reports failure.
bool GetTestBuiltin(CInstance*, int index, RValue& out) {
  out.SetReal(100 + index);
  return true;
}

[[maybe_unused]] const bool kTestVariables = RegisterForTests(
    [] { RegisterBuiltinVariable("test_builtin", &GetTestBuiltin, nullptr, false); });

// %.17g keeps every significant digit, so 3 prints as 3 and 0.1 as 0.10000000000000001, and two
// constants that differ only in the last bit print differently.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string Children(const RToken& node, int from) {
  std::string out;
  for (int i = from; i < node.count; ++i) out += " " + DumpTree(node.child(i));
  return out;
}

}  // namespace

std::string DumpTree(const RToken& node) {
  switch (node.kind) {
    case NODE_CONSTANT:
      return node.value.IsString() ? "'" + node.value.str.str() + "'" : Number(node.value.real);
    case NODE_VARIABLE_FIXED:
      return VariableNameOf(node.id) + "@" + std::to_string(node.target);
    case NODE_VARIABLE: {
      std::string out = VariableNameOf(node.id) + "[" + DumpTree(node.child(0));
      for (int i = 1; i < node.count; ++i) out += "," + DumpTree(node.child(i));
      return out + "]";
    }
    case NODE_CALL: {
      std::string out = node.id < kScriptIdBase ? BuiltinFunction(node.id).name
                                                : "script" + std::to_string(node.id);
      return out + "(" + Children(node, 0) + ")";
    }
    case NODE_UNARY:
    case NODE_BINARY:
    case NODE_ASSIGN:
      return "(" + std::to_string(node.id) + Children(node, 0) + ")";
    default:
      return "{" + std::to_string(node.kind) + Children(node, 0) + "}";
  }
}

std::string CompileMessage(std::string_view text, bool expression) {
  CCode code(text, expression);
  if (code.Compile()) return "";
  EXPECT_TRUE(CompileErrorFormed());
  return CompileErrorMessage();
}
