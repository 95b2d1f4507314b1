// CCode: a compiled piece of game code (a program or an expression) and the
// code tree the interpreter walks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/Variable_Value.h"

// Node kinds of the code tree. Statement and operator kinds reuse the token
// codes of their keyword or symbol.
enum NodeKind : std::int32_t {
  NODE_EMPTY_PROGRAM = -2,
  NODE_EMPTY_STATEMENT = -1,
  NODE_CONSTANT = 5,
  NODE_CALL = 6,
  NODE_VARIABLE = 7,
  NODE_VARIABLE_FIXED = 8,
  NODE_IF = 13,
  NODE_WHILE = 16,
  NODE_DO = 17,
  NODE_FOR = 18,
  NODE_REPEAT = 20,
  NODE_EXIT = 21,
  NODE_BREAK = 22,
  NODE_CONTINUE = 23,
  NODE_WITH = 24,
  NODE_RETURN = 25,
  NODE_SWITCH = 26,
  NODE_CASE = 27,
  NODE_DEFAULT = 28,
  NODE_VAR = 29,
  NODE_GLOBALVAR = 30,
  NODE_ASSIGN = 101,
  NODE_BLOCK = 1000,
  NODE_UNARY = 1010,
  NODE_BINARY = 1011,
};

struct RExecution;
struct RToken;
class CCode;

// The compiled form of a node: the interpreter runs a node through the
// handlers bound to it when the code is compiled (each chosen for the node's
// kind, operator and operands), never by looking at its kind again.
// `exec` runs the node as a statement and `eval` as an expression, both
// returning an execution status. `number` is bound only to nodes that run no
// other code and change nothing: it gives the node's value when that is a
// real reached without any fault, and false otherwise (the caller then runs
// `eval`, which forms the fault).
using RNodeRun = int (*)(RExecution& ctx, const RToken& node, RValue& out);
using RNodeNumber = bool (*)(RExecution& ctx, const RToken& node, double& out);

// One node of the code tree. A tree is laid out in one array, each node's
// children next to each other, so the interpreter walks it without chasing
// separate allocations.
struct RToken {
  std::int32_t kind = NODE_CONSTANT;
  // Operator code, function identifier or variable identifier, by kind.
  std::int32_t id = 0;
  // The fixed instance designator of a NODE_VARIABLE_FIXED node.
  std::int32_t target = 0;
  // 1-based character position used in error messages.
  std::int32_t position = 1;
  std::int32_t count = 0;  // number of children
  // The frame slot of a variable node whose designator is the constant
  // `local` (declared by var, or written local.name); -1 otherwise.
  std::int32_t slot = -1;
  // The record a variable node last found in an instance or global list:
  // tried first on the next access, so that a hit costs one comparison.
  mutable std::int32_t hint = -1;
  const RToken* children = nullptr;
  RValue value;  // a constant node's value
  RNodeRun exec = nullptr;
  RNodeRun eval = nullptr;
  RNodeNumber number = nullptr;
  // A script call node's script code as last found, and the change count
  // (CallCacheVersion) at which it was found: while the count stays the same
  // the code is still the script's, and the call does not look it up again.
  mutable const CCode* call_code = nullptr;
  mutable std::uint64_t call_version = 0;

  const RToken& child(int i) const { return children[i]; }
};

enum CodeKind : std::int32_t {
  CODE_PROGRAM = 1,
  CODE_EXPRESSION = 2,
  CODE_CONSTANT_EXPRESSION = 3,
};

class CCode {
 public:
  // Keeps the text (scrambled in memory); not compiled yet.
  CCode(std::string_view text, bool is_expression);
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;
  ~CCode();

  // How many compiled codes have been destroyed so far: a code found
  // earlier is still alive while the count has not moved.
  static std::uint64_t Destroyed() { return destroyed_; }

  // Runs the four compile phases. On failure the message is formed in the
  // compiler's error channel and the code stays not compiled.
  bool Compile();

  std::string SourceText() const;
  std::int32_t Kind() const { return kind_; }
  bool IsExpression() const { return kind_ != CODE_PROGRAM; }
  bool IsCompiled() const { return compiled_; }
  // The tree's root; null until compiled.
  const RToken* Root() const { return nodes_.empty() ? nullptr : nodes_.data(); }
  // The value of a constant expression.
  const RValue& Constant() const { return constant_; }
  // The local variables named in the code, one frame slot each: the number
  // of slots, and the slot of an identifier (-1 when the code names no such
  // local).
  std::int32_t LocalCount() const { return static_cast<std::int32_t>(local_ids_.size()); }
  std::int32_t LocalSlotOf(std::int32_t id) const {
    for (std::size_t i = 0; i < local_ids_.size(); ++i)
      if (local_ids_[i] == id) return static_cast<std::int32_t>(i);
    return -1;
  }

 private:
  friend class CodeBuilder;
  // Gives every local variable node its frame slot.
  void AssignLocalSlots();
  std::int32_t kind_;
  bool compiled_ = false;
  std::string text_;                     // scrambled
  std::vector<RToken> nodes_;            // nodes_[0] is the root
  std::vector<std::int32_t> local_ids_;  // the identifier of each frame slot
  RValue constant_;
  inline static std::uint64_t destroyed_ = 0;
};
