/*
 * Makes a post-order pass over the parse tree, then flattens it for the interpreter. Finisher
 * visits children before their parent and collects the ids declared by var, so variables later in
 * textual order see them. It turns variable nodes that have a constant owner into fixed-target
 * nodes, and folds unary and binary nodes over constant operands through ApplyUnary and
 * ApplyBinary. LayoutTree then copies the reachable nodes breadth-first into a flat vector in
 * which each node's children are contiguous.
 */
#include "code/Code_Phase4.h"

#include <algorithm>
#include <cmath>

#include "code/Code_Abort.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Operator.h"
#include "code/Variable_Class.h"

namespace {

class Finisher {
 public:
  Finisher(const CCode* owner, RParseTree& tree) : owner_(owner), tree_(tree) {}

  bool Walk(int n) {
    for (int c = Node(n).first; c >= 0; c = Node(c).next)
      if (!Walk(c)) return false;
    switch (Node(n).kind) {
      case NODE_VAR:
        // Locals build up for the whole compile and are never removed. A var therefore marks its
        // names local for every later statement, but not for earlier ones.
        for (int c = Node(n).first; c >= 0; c = Node(c).next) locals_.push_back(Node(c).id);
        return true;
      case NODE_VARIABLE:
        return FixTarget(n);
      case NODE_UNARY:
        return FoldUnary(n);
      case NODE_BINARY:
        return FoldBinary(n);
      default:
        return true;
    }
  }

 private:
  RParseNode& Node(int i) { return tree_.nodes[static_cast<std::size_t>(i)]; }

  bool IsLocal(int id) const {
    return std::find(locals_.begin(), locals_.end(), id) != locals_.end();
  }

  bool FixTarget(int n) {
    RParseNode& node = Node(n);
    RParseNode& holder = Node(node.first);
    // Only a constant owner can be fixed; an owner that is an expression stays for run time.
    if (holder.kind != NODE_CONSTANT) return true;
    // The parser's placeholder becomes TARGET_LOCAL when the name was declared with var earlier in
    // the walk.
    if (holder.value.IsReal() && holder.value.real == static_cast<double>(TARGET_UNSPECIFIED) && IsLocal(node.id))
      holder.value.real = TARGET_LOCAL;
    // An indexed variable (count above 1) keeps its owner child as an ordinary node.
    if (node.count != 1) return true;
    if (holder.value.IsString()) {
      CompileError(owner_, holder.position, "Left hand side must be a real value.");
      return false;
    }
    node.kind = NODE_VARIABLE_FIXED;
    // The constant owner, whether a placeholder, a local mark or a number, becomes an integer
    // target, so the node no longer needs its child.
    node.target = RealToInt32(holder.value.real);
    return true;
  }

  // The child nodes stay in the pool, but once the links are dropped LayoutTree never reaches
  // them.
  static void MakeConstant(RParseNode& node, RValue value) {
    node.kind = NODE_CONSTANT;
    node.value = std::move(value);
    node.first = node.last = -1;
    node.count = 0;
    node.height = 1;
  }

  // A result that is not a finite real is left to run time, where such
  // arithmetic abandons the step like any other arithmetic fault.
  static bool Foldable(const RValue& v) { return v.IsString() || std::isfinite(v.real); }

  bool FoldUnary(int n) {
    RParseNode& operand = Node(Node(n).first);
    if (operand.kind != NODE_CONSTANT) return true;
    RValue value = operand.value;
    if (const char* message = ApplyUnary(Node(n).id, value)) {
      CompileError(owner_, operand.position, message);
      return false;
    }
    if (Foldable(value)) MakeConstant(Node(n), std::move(value));
    return true;
  }

  bool FoldBinary(int n) {
    RParseNode& left = Node(Node(n).first);
    RParseNode& right = Node(left.next);
    if (left.kind != NODE_CONSTANT || right.kind != NODE_CONSTANT) return true;
    // value starts as the left operand and ApplyBinary combines the right one into it; a returned
    // message is reported at the right operand.
    RValue value = left.value;
    const char* message = nullptr;
    try {
      message = ApplyBinary(Node(n).id, value, right.value);
    } catch (const StepAbort&) {
      return true;  // left for run time, where it abandons the step
    }
    if (message) {
      CompileError(owner_, right.position, message);
      return false;
    }
    if (Foldable(value)) MakeConstant(Node(n), std::move(value));
    return true;
  }

  const CCode* owner_;
  RParseTree& tree_;
  // The local names of this compile; a growable list.
  std::vector<int> locals_;
};

}  // namespace

bool FinishTree(const CCode* owner, RParseTree& tree) {
  Finisher finisher(owner, tree);
  return finisher.Walk(tree.root);
}

void LayoutTree(const RParseTree& tree, std::vector<RToken>& out) {
  out.clear();
  out.reserve(tree.nodes.size());
  // Kept between calls (laying out never nests) to spare the allocations.
  static std::vector<int> source;  // parse node of each laid-out node
  static std::vector<int> first;  // index of each laid-out node's first child
  source.clear();
  first.clear();
  auto copy = [&](int n) {
    const RParseNode& p = tree.nodes[static_cast<std::size_t>(n)];
    RToken& t = out.emplace_back();
    t.kind = p.kind;
    t.id = p.id;
    t.target = p.target;
    t.position = p.position;
    t.count = p.count;
    t.value = p.value;
    source.push_back(n);
  };
  copy(tree.root);
  // Works breadth-first: out grows while it is being scanned, and each node's children are
  // appended together, so first[i] records where they start. A root with children A and B gives
  // out = root, A, B and first[0] = 1.
  for (std::size_t i = 0; i < out.size(); ++i) {
    first.push_back(static_cast<int>(out.size()));
    for (int c = tree.nodes[static_cast<std::size_t>(source[i])].first; c >= 0;
         c = tree.nodes[static_cast<std::size_t>(c)].next)
      copy(c);
  }
  // The pointers are taken only after every append, because emplace_back may move out's storage.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i].children = out[i].count > 0 ? &out[static_cast<std::size_t>(first[i])] : nullptr;
}
