#include "code/Code_Main.h"

#include <memory>

#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Code_Phase2.h"
#include "code/Code_Phase3.h"
#include "code/Code_Phase4.h"
#include "code/Variable_Class.h"
#include "data/Support_Stream.h"

namespace {

// Source texts are kept scrambled in memory through a fixed byte permutation
// (byte 0 maps to itself); they are unscrambled whenever the text is needed.
const ScrambleTables& TextTables() {
  static const ScrambleTables tables = MakeScrambleTables(0x0C0DE5EEDu);
  return tables;
}

// The working lists of a compile, kept from one compile to the next so that
// compiling many pieces does not allocate them again. A compile started
// while another is running (none does today) gets fresh ones.
struct CompileScratch {
  RTokenList1 tokens;
  RTokenList2 resolved;
  RParseTree tree;
  bool busy = false;
};

class ScratchLease {
 public:
  ScratchLease() {
    static CompileScratch shared;
    if (!shared.busy) {
      scratch_ = &shared;
    } else {
      own_ = std::make_unique<CompileScratch>();
      scratch_ = own_.get();
    }
    scratch_->busy = true;
  }
  ~ScratchLease() {
    scratch_->busy = false;
    // Keep the capacity, but let go of the string constants held.
    scratch_->resolved.clear();
    scratch_->tree.nodes.clear();
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  CompileScratch* operator->() { return scratch_; }

 private:
  CompileScratch* scratch_;
  std::unique_ptr<CompileScratch> own_;
};

}  // namespace

CCode::CCode(std::string_view text, bool is_expression)
    : kind_(is_expression ? CODE_EXPRESSION : CODE_PROGRAM), text_(text) {
  const ScrambleTables& tables = TextTables();
  for (char& c : text_) c = static_cast<char>(tables.forward[static_cast<unsigned char>(c)]);
}

CCode::~CCode() { ++destroyed_; }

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

  ScratchLease scratch;
  if (!Tokenize(text, scratch->tokens, this)) return false;

  ClearCompileError();
  if (!ResolveNames(this, scratch->tokens, scratch->resolved)) return false;

  ClearCompileError();
  if (!ParseTokens(this, scratch->resolved, expression, scratch->tree)) return false;

  ClearCompileError();
  if (!FinishTree(this, scratch->tree)) return false;

  LayoutTree(scratch->tree, nodes_);
  AssignLocalSlots();
  BindCode(nodes_);
  if (expression && nodes_[0].kind == NODE_CONSTANT) {
    kind_ = CODE_CONSTANT_EXPRESSION;
    constant_ = nodes_[0].value;
  }
  compiled_ = true;
  return true;
}

void CCode::AssignLocalSlots() {
  local_ids_.clear();
  for (RToken& node : nodes_) {
    bool local = false;
    if (node.kind == NODE_VARIABLE_FIXED) {
      local = node.target == TARGET_LOCAL;
    } else if (node.kind == NODE_VARIABLE && node.count > 0) {
      const RToken& holder = node.child(0);
      local = holder.kind == NODE_CONSTANT && holder.value.IsReal() &&
              RealToInt32(holder.value.real) == TARGET_LOCAL;
    }
    if (!local) continue;
    node.slot = LocalSlotOf(node.id);
    if (node.slot < 0) {
      node.slot = LocalCount();
      local_ids_.push_back(node.id);
    }
  }
}
