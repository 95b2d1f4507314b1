// Thousands of random and mutated code texts through the tokenizer and the
// compiler: each must end with success or a formed message, never a crash,
// a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Compiler_Test_Support.h"
#include "code/Code_Abort.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "code/Instance_Seam.h"
#include "code/Variable_Class.h"
#include "code/Code_Phase1.h"
#include "run/Instance_Class.h"

namespace {

const char* const kSeeds[] = {
    "p = 1; k = p * 2 + 3 div 4 mod 5;",
    "if (a < b) { c = 'str' + \"s2\" } else begin d -= 1 end",
    "for (i = 0; i < 10; i += 1) { a[i] = i; b[i, 2] = a[i] << 1 }",
    "with (other) { self.p = other.k; global.z = 3 }",
    "switch (v) { case 1: case 'a': p = 2; break; default: exit }",
    "var a, b; globalvar g; a = test_any(1, 2, 3,); return a",
    "do { p /= 2 } until p <= 1 || not (k ^^ z) && ~w",
    "repeat 3 test_two(1, 2); while p > 0 p -= 1",
    "/* comment */ a = $FF | .5 & 1.2.3 ^ 7; // line\r\n b := a <> 2",
    "obj.p.k[1] = -(+(!(~a)))",
};

const char* const kVocabulary[] = {
    "p",  "a",    "self", "other", "global", "all",   "noone", "pi",     "test_any", "test_two",
    "1",  "0",    "2.5",  "$FF",   "'s'",    "\"t\"", "=",     "==",     "+=",       "(",
    ")",  "[",    "]",    "{",     "}",      ",",     ";",     ":",      ".",        "+",
    "-",  "*",    "/",    "div",   "mod",    "<<",    ">>",    "&&",     "||",       "^^",
    "!",  "~",    "<",    ">=",    "<>",     "if",    "else",  "while",  "do",       "until",
    "for", "repeat", "with", "switch", "case", "default", "break", "continue", "exit",
    "return", "var", "globalvar", "begin", "end", "then", "/*", "*/", "//", "\r\n", "%",
};

std::string Mutate(std::string text, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (rng() % 5) {
      case 0:  // flip a byte
        if (!text.empty()) text[at % text.size()] = static_cast<char>(rng() % 256);
        break;
      case 1:  // insert a word of the language
        text.insert(at, std::string(" ") + kVocabulary[rng() % std::size(kVocabulary)] + " ");
        break;
      case 2:  // delete a stretch
        text.erase(at, rng() % 8);
        break;
      case 3:  // duplicate a stretch
        text.insert(at, text.substr(rng() % (text.size() + 1), rng() % 16));
        break;
      default:  // cut the text short
        text.resize(at);
        break;
    }
  }
  return text;
}

std::string RandomTokens(std::mt19937& rng) {
  std::string text;
  const int n = static_cast<int>(rng() % 40);
  for (int i = 0; i < n; ++i) {
    text += kVocabulary[rng() % std::size(kVocabulary)];
    text += rng() % 3 ? " " : "";
  }
  return text;
}

bool HasLoop(const RToken& node) {
  if (node.kind == NODE_WHILE || node.kind == NODE_DO || node.kind == NODE_FOR ||
      node.kind == NODE_REPEAT)
    return true;
  for (int i = 0; i < node.count; ++i)
    if (HasLoop(node.child(i))) return true;
  return false;
}

void CompileBoth(const std::string& text) {
  RTokenList1 tokens;
  ClearCompileError();
  if (!Tokenize(text, tokens)) {
    EXPECT_TRUE(CompileErrorFormed());
  }
  ASSERT_FALSE(tokens.empty());
  for (bool expression : {false, true}) {
    CCode code(text, expression);
    if (!code.Compile()) {
      EXPECT_TRUE(CompileErrorFormed()) << text;
      EXPECT_FALSE(code.IsCompiled());
    } else {
      ASSERT_NE(code.Root(), nullptr);
      // Code without loops also runs (it cannot hang): any outcome but a
      // crash is fine.
      if (!HasLoop(*code.Root())) {
        // A real instance, so that built-in instance variables read real fields.
        static CInstance stand_in(100001, -1, 0, 0);
        CInstance* inst = &stand_in;
        RValue result;
        try {
          Execute(inst, inst, &code, result);
        } catch (const StepAbort&) {
        }
      }
    }
  }
}

TEST(CompilerFuzz, RandomAndMutatedTextsNeverCrash) {
  // One stand-in instance owning a variable list; no room around it.
  static CVariableList fuzz_variables;
  const InstanceSeam saved = g_instances;
  g_instances = InstanceSeam();
  g_instances.variables = [](CInstance*) { return &fuzz_variables; };
  g_instances.destroyed = [](CInstance*) { return false; };
  std::mt19937 rng(20261215);
  for (const char* seed : kSeeds) CompileBoth(seed);
  for (int i = 0; i < 4000; ++i) {
    std::string text = i % 3 == 0 ? RandomTokens(rng) : Mutate(kSeeds[rng() % std::size(kSeeds)], rng);
    CompileBoth(text);
  }
  // Raw random bytes as well.
  for (int i = 0; i < 1000; ++i) {
    std::string text(rng() % 64, '\0');
    for (char& c : text) c = static_cast<char>(rng() % 256);
    CompileBoth(text);
  }
  g_instances = saved;
  fuzz_variables.Clear();
}

}  // namespace
