// The third compile phase: parsing the resolved tokens into a code tree.
// The tree is built in a pool of nodes linked by index (no allocation per
// node); the last phase lays it out for the interpreter.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code_Phase2.h"
#include "code/Variable_Value.h"

class CCode;

struct RParseNode {
  std::int32_t kind = 0;
  std::int32_t id = 0;
  std::int32_t target = 0;
  std::int32_t position = 1;
  std::int32_t count = 0;  // number of children
  std::int32_t first = -1;  // first child, -1 when none
  std::int32_t last = -1;  // last child
  std::int32_t next = -1;  // next sibling
  std::int32_t height = 1;  // levels of the subtree below and including this node
  RValue value;
};

struct RParseTree {
  std::vector<RParseNode> nodes;
  std::int32_t root = -1;

  std::int32_t Add(std::int32_t kind, std::int32_t position) {
    nodes.emplace_back();
    nodes.back().kind = kind;
    nodes.back().position = position;
    return static_cast<std::int32_t>(nodes.size() - 1);
  }
  void AddChild(std::int32_t parent, std::int32_t child);
  // The i-th child (0-based); the caller checks i < count.
  std::int32_t Child(std::int32_t parent, std::int32_t i) const;
};

// Deepest code tree the compiler accepts. The interpreter and the last phase
// walk the tree recursively; this bound keeps them within the stack.
inline constexpr int kMaxCodeNesting = 1000;

// Parses a program (`expression` false) or an expression. On failure the
// compile error is formed for `owner`.
bool ParseTokens(const CCode* owner, const RTokenList2& tokens, bool expression,
                 RParseTree& tree);
