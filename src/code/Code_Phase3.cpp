/*
 * A recursive-descent parser that builds the resolved tokens into RParseTree nodes, kept in one
 * pool and linked by first, last and next indexes. Parser moves a single cursor p_ through the
 * tokens and keeps a depth_ count of its own recursion. Every parsing method returns a node index
 * or kFail. A failure is reported once, where it happens, and then passed up unchanged. Attach
 * links children and checks tree height, while DepthGuard bounds recursion before any node exists.
 * ParseTokens clears the pool, runs Program or Expression, and stores the root.
 */
#include "code/Code_Phase3.h"

#include "code/Code_Error_Compile.h"
#include "code/Code_Function.h"
#include "code/Variable_Class.h"
#include "code/Code_Main.h"

// Appends child to the end of parent's sibling chain in constant time through the last index. The
// parent's height becomes at least one more than the child's: a child of height 3 makes a height-1
// parent height 4. The child's next is reset so the chain always ends at -1.
void RParseTree::AddChild(std::int32_t parent, std::int32_t child) {
  RParseNode& p = nodes[static_cast<std::size_t>(parent)];
  RParseNode& c = nodes[static_cast<std::size_t>(child)];
  c.next = -1;
  if (p.last < 0)
    p.first = child;
  else
    nodes[static_cast<std::size_t>(p.last)].next = child;
  p.last = child;
  ++p.count;
  if (c.height + 1 > p.height) p.height = c.height + 1;
}

// Walks i steps along the sibling chain, so the cost grows with i. With i = 0 it returns first,
// which is -1 for a node with no children.
std::int32_t RParseTree::Child(std::int32_t parent, std::int32_t i) const {
  std::int32_t c = nodes[static_cast<std::size_t>(parent)].first;
  while (i-- > 0) c = nodes[static_cast<std::size_t>(c)].next;
  return c;
}

namespace {

// Not a message of the language as such: deeper code than any game writes
// would otherwise overflow the stack of the compiler or the interpreter.
constexpr const char kMsgTooDeep[] = "Code is nested too deeply.";

// Node indexes start at 0, so -1 is never a real node and can serve as the failure result
// everywhere.
constexpr int kFail = -1;

class Parser {
 public:
  Parser(const CCode* owner, const RTokenList2& tokens, RParseTree& tree)
      : owner_(owner), t_(tokens), tree_(tree) {}

  // Accepts three shapes. No tokens gives a single empty-program node. Code that starts with begin
  // or { must be exactly one block: `{ x = 1 } y = 2` fails. Anything else is a run of statements
  // gathered into an implicit block until the end token.
  int Program() {
    if (Kind() == TOKEN_END) return tree_.Add(NODE_EMPTY_PROGRAM, Pos());
    if (Kind() == TOKEN_BEGIN) {
      int block = Block();
      if (block == kFail) return kFail;
      if (Kind() != TOKEN_END) return Fail(Pos(), "Program ends before end of the code.");
      return block;
    }
    int block = tree_.Add(NODE_BLOCK, Pos());
    while (Kind() != TOKEN_END)
      if (!Attach(block, Statement())) return kFail;
    return block;
  }

  // An empty expression parses as the constant real 0 instead of failing.
  int Expression() {
    if (Kind() == TOKEN_END) {
      int node = tree_.Add(NODE_CONSTANT, Pos());
      tree_.nodes[static_cast<std::size_t>(node)].value.SetReal(0.0);
      return node;
    }
    return Expr();
  }

 private:
  std::int32_t Kind() const { return t_[p_].kind; }
  std::int32_t Pos() const { return t_[p_].position; }
  RParseNode& Node(int i) { return tree_.nodes[static_cast<std::size_t>(i)]; }

  // Reports the message straight away and returns kFail, so callers only pass kFail up without
  // reporting again.
  int Fail(int position, const char* message) {
    CompileError(owner_, position, message);
    return kFail;
  }

  // Adds child to parent unless the child failed or the tree got too deep.
  bool Attach(int parent, int child) {
    // A failed child is never linked; false tells the caller to pass up the failure that was
    // already reported.
    if (child == kFail) return false;
    tree_.AddChild(parent, child);
    // AddChild has just raised the parent's height. Once that height exceeds kMaxCodeNesting, i.e.
    // a subtree 1001 levels tall, the compile stops.
    if (Node(parent).height > kMaxCodeNesting) {
      Fail(Node(child).position, kMsgTooDeep);
      return false;
    }
    return true;
  }

  // Counts the active Statement and Postfix frames. The destructor decrements on every return
  // path, early failures included.
  struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
  };

  int Block() {
    ++p_;  // "{" or begin
    int block = tree_.Add(NODE_BLOCK, Pos());
    // Reaching the end token inside this loop means the block was never closed.
    while (Kind() != TOKEN_ENDBLOCK) {
      if (Kind() == TOKEN_END) return Fail(Pos(), "Symbol } expected.");
      if (!Attach(block, Statement())) return kFail;
    }
    ++p_;
    return block;
  }

  // The depth check bounds the parser's own recursion before any node exists; Attach bounds the
  // tree's height afterwards. Any run of semicolons after a statement is swallowed, so `a = 1;;;`
  // gives one assignment node.
  int Statement() {
    DepthGuard guard(depth_);
    if (depth_ > kMaxCodeNesting) return Fail(Pos(), kMsgTooDeep);
    int node = StatementBody();
    if (node == kFail) return kFail;
    while (Kind() == TOKEN_SEMICOLON) ++p_;
    return node;
  }

  // A statement introduced by a keyword: the node takes the position of the
  // token after the keyword.
  int KeywordNode(std::int32_t kind) {
    ++p_;
    return tree_.Add(kind, Pos());
  }

  int StatementBody() {
    switch (Kind()) {
      // Phase two gives TOKEN_FUNCTION only to names that are followed by (, and Call depends on
      // that when it skips two tokens.
      case TOKEN_FUNCTION: return Call();
      case TOKEN_BEGIN: return Block();
      case TOKEN_IF: {
        int node = KeywordNode(NODE_IF);
        if (!Attach(node, Expr())) return kFail;
        // The then keyword is optional, so `if x then y` and `if x y` build the same node. Its
        // children are the condition, the then-statement and an optional else-statement.
        if (Kind() == TOKEN_THEN) ++p_;
        if (!Attach(node, Statement())) return kFail;
        if (Kind() == TOKEN_ELSE) {
          ++p_;
          if (!Attach(node, Statement())) return kFail;
        }
        return node;
      }
      case TOKEN_WHILE:
      case TOKEN_WITH: {
        // The keyword's kind is read before KeywordNode moves past it.
        int node = KeywordNode(Kind() == TOKEN_WHILE ? NODE_WHILE : NODE_WITH);
        if (!Attach(node, Expr())) return kFail;
        if (Kind() == TOKEN_DO) ++p_;
        if (!Attach(node, Statement())) return kFail;
        return node;
      }
      case TOKEN_DO: {
        int node = KeywordNode(NODE_DO);
        if (!Attach(node, Statement())) return kFail;
        if (Kind() != TOKEN_UNTIL) return Fail(Pos(), "Keyword until expected.");
        ++p_;
        if (!Attach(node, Expr())) return kFail;
        return node;
      }
      case TOKEN_FOR: {
        // The children are, in order, the initial statement, the condition, the step statement and
        // the body. Statement swallows the semicolons after the initial statement, and one
        // semicolon after the condition is skipped here, so `for (i = 0; i < 3; i += 1) s` gives
        // four children.
        int node = KeywordNode(NODE_FOR);
        if (Kind() != TOKEN_OPEN) return Fail(Pos(), "Symbol ( expected.");
        ++p_;
        if (!Attach(node, Statement())) return kFail;
        if (!Attach(node, Expr())) return kFail;
        if (Kind() == TOKEN_SEMICOLON) ++p_;
        if (!Attach(node, Statement())) return kFail;
        if (Kind() != TOKEN_CLOSE) return Fail(Pos(), "Symbol ) expected.");
        ++p_;
        if (!Attach(node, Statement())) return kFail;
        return node;
      }
      case TOKEN_REPEAT: {
        // The children are the count expression, then the body.
        int node = KeywordNode(NODE_REPEAT);
        if (!Attach(node, Expr())) return kFail;
        if (!Attach(node, Statement())) return kFail;
        return node;
      }
      case TOKEN_EXIT:
      case TOKEN_BREAK:
      case TOKEN_CONTINUE: {
        // These keywords take no operand, and the node kind is the token kind itself.
        int node = tree_.Add(Kind(), Pos());
        ++p_;
        return node;
      }
      case TOKEN_RETURN: {
        int node = KeywordNode(NODE_RETURN);
        if (!Attach(node, Expr())) return kFail;
        return node;
      }
      case TOKEN_SWITCH: {
        // The children are the selector expression, then every statement inside the braces in
        // order. Case and default labels are among them as ordinary statements.
        int node = KeywordNode(NODE_SWITCH);
        if (!Attach(node, Expr())) return kFail;
        if (Kind() != TOKEN_BEGIN) return Fail(Pos(), "Symbol { expected.");
        ++p_;
        while (Kind() != TOKEN_ENDBLOCK) {
          if (Kind() == TOKEN_END) return Fail(Pos(), "Symbol } expected.");
          if (!Attach(node, Statement())) return kFail;
        }
        ++p_;
        return node;
      }
      case TOKEN_CASE: {
        // A case label is a statement of its own that holds only its value. The statements it
        // covers follow it as siblings inside the switch.
        int node = KeywordNode(NODE_CASE);
        if (!Attach(node, Expr())) return kFail;
        if (Kind() != TOKEN_COLON) return Fail(Pos(), "Symbol : expected.");
        ++p_;
        return node;
      }
      case TOKEN_DEFAULT: {
        int node = KeywordNode(NODE_DEFAULT);
        if (Kind() != TOKEN_COLON) return Fail(Pos(), "Symbol : expected.");
        ++p_;
        return node;
      }
      case TOKEN_VAR:
      case TOKEN_GLOBALVAR: {
        int node = KeywordNode(Kind() == TOKEN_VAR ? NODE_VAR : NODE_GLOBALVAR);
        // Each declared name becomes a constant child that carries only the variable id. Commas
        // between names are optional, and the list ends at the first token that is not a variable.
        while (Kind() == TOKEN_VARIABLE) {
          if (t_[p_].id <= kMaxBuiltinVariableId)
            return Fail(Pos(), "Cannot redeclare a builtin variable.");
          int name = tree_.Add(NODE_CONSTANT, Pos());
          Node(name).id = t_[p_].id;
          // Attach is not used here: a declaration is only two levels deep, so its height never
          // approaches the limit.
          tree_.AddChild(node, name);
          ++p_;
          if (Kind() == TOKEN_COMMA) ++p_;
        }
        return node;
      }
      case TOKEN_SEMICOLON: {
        int node = tree_.Add(NODE_EMPTY_STATEMENT, Pos());
        ++p_;
        return node;
      }
      case TOKEN_END:
        return Fail(Pos(), "Unexpected end of code reached.");
      default:
        return Assignment();
    }
  }

  // The target is parsed as a full postfix chain, such as `a.b[1]`, and must end on a variable
  // node. The assignment node stores the operator token in id; its children are the target, then
  // the value.
  int Assignment() {
    const int start = Pos();
    int target = Postfix();
    if (target == kFail) return kFail;
    if (Node(target).kind != NODE_VARIABLE) return Fail(start, "Variable name expected.");
    switch (Kind()) {
      case TOKEN_ASSIGN:
      case TOKEN_ASSIGN_PLUS:
      case TOKEN_ASSIGN_MINUS:
      case TOKEN_ASSIGN_TIMES:
      case TOKEN_ASSIGN_DIVIDE:
      case TOKEN_ASSIGN_OR:
      case TOKEN_ASSIGN_AND:
      case TOKEN_ASSIGN_XOR:
        break;
      default:
        return Fail(Pos(), "Assignment operator expected.");
    }
    int node = tree_.Add(NODE_ASSIGN, start);
    Node(node).id = Kind();
    ++p_;
    if (!Attach(node, target) || !Attach(node, Expr())) return kFail;
    return node;
  }

  // The binary levels, loosest first; each is left-associative.
  static int Level(std::int32_t kind) {
    switch (kind) {
      case TOKEN_AND:
      case TOKEN_OR:
      case TOKEN_XOR:
        return 1;
      // At statement level a bare = assigns. Inside an expression it sits with the comparisons, so
      // `if a = b` compares.
      case TOKEN_ASSIGN:
      case TOKEN_LESS:
      case TOKEN_LESS_EQUAL:
      case TOKEN_EQUAL:
      case TOKEN_NOT_EQUAL:
      case TOKEN_GREATER_EQUAL:
      case TOKEN_GREATER:
        return 2;
      case TOKEN_BIT_OR:
      case TOKEN_BIT_AND:
      case TOKEN_BIT_XOR:
        return 3;
      case TOKEN_SHIFT_LEFT:
      case TOKEN_SHIFT_RIGHT:
        return 4;
      case TOKEN_PLUS:
      case TOKEN_MINUS:
        return 5;
      case TOKEN_TIMES:
      case TOKEN_DIVIDE:
      case TOKEN_DIV:
      case TOKEN_MOD:
        return 6;
      default:
        return 0;
    }
  }

  int Expr() { return Binary(1); }

  // Parses by precedence, one level per call. Each level reads its operands from the next tighter
  // level and loops over its own operators, so the nodes lean left: `1 - 2 - 3` becomes (1 - 2) -
  // 3, and in `1 + 2 * 3` the * node is the right child. Level 7 reaches Postfix. Each new node
  // takes the position where its left operand began.
  int Binary(int level) {
    if (level > 6) return Postfix();
    const int start = Pos();
    int left = Binary(level + 1);
    // Level returns 0 for tokens that are not operators, and 0 never matches a level from 1 to 6,
    // so the loop stops there.
    while (left != kFail && Level(Kind()) == level) {
      int node = tree_.Add(NODE_BINARY, start);
      Node(node).id = Kind();
      ++p_;
      if (!Attach(node, left) || !Attach(node, Binary(level + 1))) return kFail;
      left = node;
    }
    return left;
  }

  // Handles dot chains such as `a.b.c`. After each dot the variable is parsed, and the expression
  // so far takes the place of its placeholder owner, so the owner is always the variable node's
  // first child. The guard also bounds parentheses and nested unary operators.
  int Postfix() {
    DepthGuard guard(depth_);
    if (depth_ > kMaxCodeNesting) return Fail(Pos(), kMsgTooDeep);
    int node = Primary();
    while (node != kFail && Kind() == TOKEN_DOT) {
      ++p_;
      if (Kind() != TOKEN_VARIABLE) return Fail(Pos(), "Variable name expected.");
      int variable = Variable();
      if (variable == kFail) return kFail;
      // The expression so far becomes the owner, in place of the unspecified
      // target that Variable() put first.
      RParseNode& v = Node(variable);
      const int placeholder = v.first;
      // The owner takes the placeholder's place in the chain and keeps any index children after
      // it; the placeholder stays in the pool, unlinked.
      Node(node).next = Node(placeholder).next;
      v.first = node;
      if (v.last == placeholder) v.last = node;
      // Height is updated by hand because AddChild is bypassed here: an owner of height 5 makes
      // the variable at least 6.
      if (Node(node).height + 1 > v.height) v.height = Node(node).height + 1;
      if (v.height > kMaxCodeNesting) return Fail(v.position, kMsgTooDeep);
      node = variable;
    }
    return node;
  }

  int Primary() {
    switch (Kind()) {
      case TOKEN_CONSTANT: {
        int node = tree_.Add(NODE_CONSTANT, Pos());
        Node(node).value = t_[p_].value;
        ++p_;
        return node;
      }
      case TOKEN_FUNCTION: return Call();
      case TOKEN_VARIABLE: return Variable();
      // Parentheses create no node; the inner expression is returned as it is.
      case TOKEN_OPEN: {
        ++p_;
        int inner = Expr();
        if (inner == kFail) return kFail;
        if (Kind() != TOKEN_CLOSE) return Fail(Pos(), "Symbol ) expected.");
        ++p_;
        return inner;
      }
      case TOKEN_NOT:
      case TOKEN_PLUS:
      case TOKEN_MINUS:
      case TOKEN_BIT_NOT: {
        // The operand is a Postfix, so unary operators bind tighter than any binary one: `-a * b`
        // is (-a) * b.
        int node = tree_.Add(NODE_UNARY, Pos());
        Node(node).id = Kind();
        ++p_;
        if (!Attach(node, Postfix())) return kFail;
        return node;
      }
      default:
        return Fail(Pos(), "Unexpected symbol in expression.");
    }
  }

  // The children are the argument expressions in order. A trailing comma before ) is accepted, so
  // `f(1,)` has one argument. FunctionArgumentCount returning -1 means any count up to
  // kMaxFunctionArguments is taken.
  int Call() {
    int node = tree_.Add(NODE_CALL, Pos());
    Node(node).id = t_[p_].id;
    p_ += 2;  // the name and "("
    if (Kind() != TOKEN_CLOSE) {
      for (;;) {
        if (!Attach(node, Expr())) return kFail;
        if (Kind() == TOKEN_COMMA) {
          ++p_;
          if (Kind() == TOKEN_CLOSE) break;
          continue;
        }
        if (Kind() == TOKEN_CLOSE) break;
        if (Kind() == TOKEN_END) return Fail(Pos(), "Symbol ) expected.");
        return Fail(Pos(), "Symbol , or ) expected.");
      }
    }
    const int count = Node(node).count;
    const int expected = FunctionArgumentCount(Node(node).id);
    if (count > kMaxFunctionArguments || (expected != -1 && expected != count))
      return Fail(Pos(), "Wrong number of arguments to function or script.");
    // The ) is consumed only after the count check, so a count error is reported at its position.
    ++p_;
    return node;
  }

  // Every variable node first gets a constant child holding TARGET_UNSPECIFIED. Postfix may
  // replace that child with an owner expression, and the last phase may mark it local. Index
  // expressions follow as further children.
  int Variable() {
    const int position = Pos();
    int node = tree_.Add(NODE_VARIABLE, position);
    Node(node).id = t_[p_].id;
    ++p_;
    int owner = tree_.Add(NODE_CONSTANT, position);
    Node(owner).value.SetReal(TARGET_UNSPECIFIED);
    tree_.AddChild(node, owner);
    if (Kind() != TOKEN_OPEN_INDEX) return node;
    ++p_;
    for (;;) {
      if (!Attach(node, Expr())) return kFail;
      if (Kind() == TOKEN_COMMA) {
        ++p_;
        continue;
      }
      if (Kind() == TOKEN_CLOSE_INDEX) break;
      if (Kind() == TOKEN_END) return Fail(Pos(), "Symbol ] expected.");
      return Fail(Pos(), "Symbol , or ] expected.");
    }
    // The count includes the owner child, so anything above 3 means more than two indices:
    // `a[1,2]` has count 3, while `a[1,2,3]` has count 4 and fails.
    if (Node(node).count > 3) return Fail(Pos(), "Only 1- and 2-dimensional arrays are supported.");
    ++p_;
    return node;
  }

  const CCode* owner_;
  const RTokenList2& t_;
  RParseTree& tree_;
  std::size_t p_ = 0;
  int depth_ = 0;
};

}  // namespace

// Nodes refer to each other by index, so the vector can grow without leaving a link dangling.
// Reserving one node per token plus a margin avoids most regrowth.
bool ParseTokens(const CCode* owner, const RTokenList2& tokens, bool expression,
                 RParseTree& tree) {
  tree.nodes.clear();
  tree.nodes.reserve(tokens.size() + 8);
  Parser parser(owner, tokens, tree);
  tree.root = expression ? parser.Expression() : parser.Program();
  return tree.root != kFail;
}
