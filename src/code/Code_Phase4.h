// The last compile phase: a post-order walk over the parse tree that marks
// local variables, fixes constant instance targets and folds constant
// sub-expressions; then the tree is laid out for the interpreter.
#pragma once

#include <vector>

#include "code/Code_Main.h"
#include "code/Code_Phase3.h"

// Walks children before their parent, statements in textual order, and stops
// at the first error (formed for `owner`).
bool FinishTree(const CCode* owner, RParseTree& tree);

// Copies the tree reachable from tree.root into `out` (root first, each
// node's children next to each other) and links the children pointers.
void LayoutTree(const RParseTree& tree, std::vector<RToken>& out);
