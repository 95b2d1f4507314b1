#include "code/Code_Main.h"

#include "code/Code_Error_Compile.h"
#include "code/Code_Phase1.h"
#include "code/Code_Phase2.h"
#include "code/Code_Phase3.h"
#include "code/Code_Phase4.h"
#include "data/Support_Stream.h"

namespace {

// Source texts are kept scrambled in memory through a fixed byte permutation
// (byte 0 maps to itself); they are unscrambled whenever the text is needed.
const ScrambleTables& TextTables() {
  static const ScrambleTables tables = MakeScrambleTables(0x0C0DE5EEDu);
  return tables;
}

}  // namespace

CCode::CCode(std::string_view text, bool is_expression)
    : kind_(is_expression ? CODE_EXPRESSION : CODE_PROGRAM), text_(text) {
  const ScrambleTables& tables = TextTables();
  for (char& c : text_) c = static_cast<char>(tables.forward[static_cast<unsigned char>(c)]);
}

CCode::~CCode() = default;

std::string CCode::SourceText() const {
  const ScrambleTables& tables = TextTables();
  std::string plain(text_);
  for (char& c : plain) c = static_cast<char>(tables.inverse[static_cast<unsigned char>(c)]);
  return plain;
}

bool CCode::Compile() {
  ClearCompileError();
  if (compiled_) {
    CompileError(this, 1, "Internal Error: Recompiling compiled code.");
    return false;
  }
  const std::string text = SourceText();
  const bool expression = IsExpression();

  RTokenList1 tokens;
  if (!Tokenize(text, tokens, this)) return false;

  ClearCompileError();
  RTokenList2 resolved;
  if (!ResolveNames(this, tokens, resolved)) return false;

  ClearCompileError();
  RParseTree tree;
  if (!ParseTokens(this, resolved, expression, tree)) return false;

  ClearCompileError();
  if (!FinishTree(this, tree)) return false;

  LayoutTree(tree, nodes_);
  if (expression && nodes_[0].kind == NODE_CONSTANT) {
    kind_ = CODE_CONSTANT_EXPRESSION;
    constant_ = nodes_[0].value;
  }
  compiled_ = true;
  return true;
}
