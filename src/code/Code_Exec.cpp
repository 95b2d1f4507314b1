#include "code/Code_Exec.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "code/Code_Abort.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Code_Run.h"
#include "code/Instance_Seam.h"
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Class.h"

namespace {
struct RFrame;
}  // namespace

// One execution of one CCode.
struct RExecution {
  CInstance* self;
  CInstance* other;
  RFrame* frame;
  const CCode* code;
  // The variable lists of self and other once asked for (an instance keeps
  // its list for its whole life); null until then.
  CVariableList* self_list = nullptr;
  CVariableList* other_list = nullptr;
};

namespace {

// One local variable of an execution: whether it exists yet, its plain
// value and its array rows. The rows past `rows` and the cells of every row
// keep their storage from one execution to the next.
struct RLocalSlot {
  bool exists = false;
  RValue value;
  std::size_t rows = 0;  // rows in use
  std::vector<std::vector<RValue>> array;
};

// Rows and cells a slot keeps for the next execution; a larger array is let
// go when its execution ends.
constexpr std::size_t kKeptRows = 1024;
constexpr std::size_t kKeptCells = 1 << 16;

// The locals of one execution: a slot per local the code names (the slot
// numbers are fixed when compiling), and a list for locals reached only
// through a designator computed at run time.
struct RFrame {
  std::vector<RLocalSlot> slots;
  CVariableList extra;
  std::size_t in_use = 0;  // slots the running code may touch

  [[gnu::noinline]] void Release() {
    for (std::size_t i = 0; i < in_use; ++i) {
      RLocalSlot& slot = slots[i];
      if (!slot.exists) continue;
      slot.exists = false;
      slot.value.SetReal(0.0);
      if (slot.array.size() > kKeptRows) slot.array.resize(kKeptRows);
      for (std::size_t r = 0; r < slot.rows && r < slot.array.size(); ++r) {
        std::vector<RValue>& cells = slot.array[r];
        if (cells.capacity() > kKeptCells)
          std::vector<RValue>().swap(cells);
        else
          cells.clear();
      }
      slot.rows = 0;
    }
    if (extra.Count() > 0) extra.Clear();
  }
};

// Buffers reused from one execution to the next, so that running code does
// not allocate: one frame per execution level and one set of argument slots
// per call level (the arguments of a call are evaluated into them, and a
// script runs on them).
struct ExecBuffers {
  std::vector<std::unique_ptr<RFrame>> frames;
  std::vector<std::unique_ptr<RArgumentSlots>> arguments;
  int execute_depth = 0;
  int call_depth = 0;
  // Where the outermost running execution started on the stack.
  const char* stack_base = nullptr;
};

// Stack that nested executions may use below the outermost one: well within
// the main thread's stack, whatever the frame sizes of the build.
constexpr std::ptrdiff_t kStackBudget = 4 << 20;

// Constant-initialised, so that reaching it costs no guard.
constinit ExecBuffers g_buffers;

inline ExecBuffers& Buffers() { return g_buffers; }

class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

[[gnu::noinline]] void GrowFrames(int depth) {
  auto& pool = Buffers().frames;
  while (static_cast<int>(pool.size()) <= depth) pool.push_back(std::make_unique<RFrame>());
}

inline RFrame* FrameFor(int depth) {
  auto& pool = Buffers().frames;
  if (static_cast<int>(pool.size()) <= depth) GrowFrames(depth);
  return pool[static_cast<std::size_t>(depth)].get();
}

// The slot of a local variable node, or null when the code names no such
// local (reached through a designator computed at run time).
inline RLocalSlot* SlotOf(const RExecution& ctx, const RToken& node) {
  int slot = node.slot;
  if (slot < 0) slot = ctx.code->LocalSlotOf(node.id);
  return slot < 0 ? nullptr : &ctx.frame->slots[static_cast<std::size_t>(slot)];
}

// A cell of a local's array, or null when its row or cell does not exist.
inline const RValue* FindCell(const RLocalSlot& slot, int index) {
  const auto row = static_cast<std::size_t>(index / kArrayDimension);
  const auto column = static_cast<std::size_t>(index % kArrayDimension);
  if (row >= slot.rows) return nullptr;
  const std::vector<RValue>& cells = slot.array[row];
  return column < cells.size() ? &cells[column] : nullptr;
}

// The existing slot of a local, or null; never applies the zero setting.
inline const RValue* FindLocal(const RExecution& ctx, const RToken& node, int index) {
  if (const RLocalSlot* slot = SlotOf(ctx, node)) {
    if (!slot->exists || index < 0) return nullptr;
    return index == 0 ? &slot->value : FindCell(*slot, index);
  }
  return ctx.frame->extra.Find(node.id, index);
}

void StoreLocal(RExecution& ctx, const RToken& node, int index, const RValue& value) {
  RLocalSlot* slot = SlotOf(ctx, node);
  if (!slot) {
    ctx.frame->extra.SetValue(node.id, index, value);
    return;
  }
  if (index < 0) return;
  slot->exists = true;
  if (index == 0) {
    slot->value = value;
    return;
  }
  const auto row = static_cast<std::size_t>(index / kArrayDimension);
  const auto column = static_cast<std::size_t>(index % kArrayDimension);
  if (row >= slot->rows) {
    if (slot->array.size() <= row) slot->array.resize(row + 1);
    for (std::size_t r = slot->rows; r <= row; ++r) slot->array[r].clear();
    slot->rows = row + 1;
  }
  std::vector<RValue>& cells = slot->array[row];
  if (cells.size() == column) {
    cells.push_back(value);
    return;
  }
  if (cells.size() < column) cells.resize(column + 1);
  cells[column] = value;
}

[[gnu::noinline]] void GrowArguments(int depth) {
  auto& pool = Buffers().arguments;
  while (static_cast<int>(pool.size()) <= depth) {
    pool.push_back(std::make_unique<RArgumentSlots>());
    pool.back()->top = 0;
  }
}

inline RArgumentSlots* ArgumentsFor(int depth) {
  auto& pool = Buffers().arguments;
  if (static_cast<int>(pool.size()) <= depth) GrowArguments(depth);
  return pool[static_cast<std::size_t>(depth)].get();
}

// Makes `slots` the running argument slots until the scope ends: the first
// `argc` hold the arguments, the others become real 0.
class ArgumentScope {
 public:
  ArgumentScope(RArgumentSlots* slots, int argc) {
    for (int i = argc; i < slots->top; ++i) slots->values[i].SetReal(0.0);
    slots->top = argc;
    former_ = g_arguments.Enter(slots);
  }
  ~ArgumentScope() { g_arguments.Leave(former_); }
  ArgumentScope(const ArgumentScope&) = delete;
  ArgumentScope& operator=(const ArgumentScope&) = delete;

 private:
  RArgumentSlots* former_;
};

// Operand shapes of a binary operator, each with its own handler so that
// the commonest operands are read without a call.
enum BinaryShape : int {
  SHAPE_ANY,
  SHAPE_CONSTANT_RIGHT,  // the right operand is a real constant
  SHAPE_LOCAL_CONSTANT,  // a local and a real constant
  SHAPE_LOCAL_LOCAL,     // two locals
};

template <int OP, int SHAPE>
bool NumBinary(RExecution& ctx, const RToken& node, double& out);
template <int OP, int SHAPE>
[[gnu::always_inline]] inline bool NumBinaryInline(RExecution& ctx, const RToken& node,
                                                   double& out);
template <int OP>
inline bool RealBinary(double l, double r, double& out);
inline bool RunCompiled(CInstance* self, CInstance* other, const CCode* code, RValue& result);
int CallScriptNode(RExecution& ctx, const RToken& node, RValue& out);

[[gnu::cold, gnu::noinline]] int Fail(const RExecution& ctx, int position,
                                      std::string_view message) {
  CompileError(ctx.code, position, message);
  return STATUS_ERROR;
}

[[gnu::cold, gnu::noinline]] void ArithmeticFault() {
  throw StepAbort("arithmetic produced a value that is not a finite number");
}

// The arithmetic operators are the ones whose results can overflow; the
// others give 0 or 1, integers or strings.
bool IsArithmetic(int op) {
  return op == OPERATOR_ADD || op == OPERATOR_SUBTRACT || op == OPERATOR_MULTIPLY ||
         op == OPERATOR_DIVIDE || op == OPERATOR_MOD || op == OPERATOR_DIV;
}

// Finite operands that give a non-finite result are an arithmetic fault.
inline void CheckFinite(const RValue& result, double left, double right) {
  if (result.kind == VALUE_REAL && !std::isfinite(result.real) && std::isfinite(left) &&
      std::isfinite(right))
    ArithmeticFault();
}

inline int Eval(RExecution& ctx, const RToken& node, RValue& out) {
  return node.eval(ctx, node, out);
}
inline int Exec(RExecution& ctx, const RToken& node, RValue& result) {
  return node.exec(ctx, node, result);
}

inline CVariableList* SelfList(RExecution& ctx) {
  if (!ctx.self_list) ctx.self_list = g_instances.variables(ctx.self);
  return ctx.self_list;
}

inline CVariableList* OtherList(RExecution& ctx) {
  if (!ctx.other_list) ctx.other_list = g_instances.variables(ctx.other);
  return ctx.other_list;
}

// The plain value of a variable that exists, without copying it, or null
// (the variable is missing, has no list here, or is built in).
[[gnu::always_inline]] inline const RValue* FindPlain(RExecution& ctx, int target,
                                                      const RToken& node) {
  const CVariableList* list = nullptr;
  const int id = node.id;
  switch (target) {
    case TARGET_LOCAL:
      return FindLocal(ctx, node, 0);
    case TARGET_UNSPECIFIED:
      if (IsDeclaredGlobal(id)) {
        list = &GlobalVariables();
        break;
      }
      [[fallthrough]];
    case TARGET_SELF:
      if (id > kMaxBuiltinVariableId) list = SelfList(ctx);
      break;
    case TARGET_OTHER:
      if (id > kMaxBuiltinVariableId) list = OtherList(ctx);
      break;
    case TARGET_GLOBAL:
      list = &GlobalVariables();
      break;
    default:
      break;
  }
  return list ? list->FindPlain(id, node.hint) : nullptr;
}

// The value of an expression node: a constant's own value, or an existing
// variable's own slot, without copying; otherwise evaluated into `scratch`.
// The pointer stays valid only until other code runs.
inline const RValue* EvalRef(RExecution& ctx, const RToken& node, RValue& scratch, int& status) {
  status = STATUS_NORMAL;
  if (node.kind == NODE_CONSTANT) return &node.value;
  if (node.kind == NODE_VARIABLE_FIXED)
    if (const RValue* v = FindPlain(ctx, node.target, node)) return v;
  status = Eval(ctx, node, scratch);
  return &scratch;
}

// Nodes whose evaluation runs no other code and changes nothing: a pointer
// from EvalRef survives their evaluation.
inline bool IsPure(const RToken& node) {
  return node.kind == NODE_CONSTANT || node.kind == NODE_VARIABLE_FIXED;
}

// Target and flattened index of a variable node.
int TargetAndIndex(RExecution& ctx, const RToken& node, int& target, int& index) {
  if (node.kind == NODE_VARIABLE_FIXED) {
    target = node.target;
    index = 0;
    return STATUS_NORMAL;
  }
  RValue scratch;
  int status;
  const RValue* v = EvalRef(ctx, node.child(0), scratch, status);
  if (status != STATUS_NORMAL) return status;
  if (v->IsString()) return Fail(ctx, node.child(0).position, "Wrong type of variable index");
  target = RealToInt32(v->real);
  index = 0;
  for (int i = 1; i < node.count; ++i) {
    const RToken& child = node.child(i);
    double real;
    if (!child.number || !child.number(ctx, child, real)) {
      v = EvalRef(ctx, child, scratch, status);
      if (status != STATUS_NORMAL) return status;
      if (v->IsString()) return Fail(ctx, child.position, "Wrong type of array index");
      real = v->real;
    }
    const std::int64_t k = RealToInt64(real);
    if (k < 0) return Fail(ctx, child.position, "Negative array index");
    if (k >= kArrayDimension) return Fail(ctx, child.position, "Array index >= 32000");
    index = index * kArrayDimension + static_cast<int>(k);
  }
  return STATUS_NORMAL;
}

[[gnu::cold, gnu::noinline]] int UnknownVariable(const RExecution& ctx, const RToken& node,
                                                 int index) {
  std::string message = "Unknown variable " + VariableNameOf(node.id);
  if (index != 0) message += " or array index out of bounds";
  return Fail(ctx, node.position, message);
}

bool Load(RExecution& ctx, int target, const RToken& node, int index, RValue& out) {
  const int id = node.id;
  switch (target) {
    case TARGET_LOCAL:
      if (const RValue* v = FindLocal(ctx, node, index)) {
        out = *v;
        return true;
      }
      if (!UninitialisedAsZero()) return false;
      out = RValue();
      return true;
    case TARGET_UNSPECIFIED:
      if (IsDeclaredGlobal(id)) return GetGlobal(id, index, out);
      return GetInstanceVariable(ctx.self, id, index, out);
    case TARGET_GLOBAL:
      return GetGlobal(id, index, out);
    case TARGET_NOONE:
      return false;
    case TARGET_OTHER:
      return GetInstanceVariable(ctx.other, id, index, out);
    case TARGET_SELF:
      return GetInstanceVariable(ctx.self, id, index, out);
    default:
      return GetByTarget(target, id, index, out);
  }
}

bool Store(RExecution& ctx, int target, const RToken& node, int index, const RValue& value) {
  const int id = node.id;
  switch (target) {
    case TARGET_LOCAL:
      StoreLocal(ctx, node, index, value);
      return true;
    case TARGET_UNSPECIFIED:
      if (IsDeclaredGlobal(id)) {
        SetGlobal(id, index, value);
        return true;
      }
      return SetInstanceVariable(ctx.self, id, index, value);
    case TARGET_GLOBAL:
      SetGlobal(id, index, value);
      return true;
    case TARGET_NOONE:
      return false;
    case TARGET_OTHER:
      return SetInstanceVariable(ctx.other, id, index, value);
    case TARGET_SELF:
      return SetInstanceVariable(ctx.self, id, index, value);
    default:
      return SetByTarget(target, id, index, value);
  }
}

// Reads a variable; a missing one is real 0 when the game treats
// uninitialised variables as 0, else "Unknown variable ...".
int ReadVariable(RExecution& ctx, const RToken& node, int target, int index, RValue& out) {
  if (Load(ctx, target, node, index, out)) return STATUS_NORMAL;
  if (UninitialisedAsZero()) {
    out.SetReal(0.0);
    return STATUS_NORMAL;
  }
  return UnknownVariable(ctx, node, index);
}

int Call(RExecution& ctx, const RToken& node, RValue& out) {
  ExecBuffers& buffers = Buffers();
  DepthGuard guard(buffers.call_depth);
  RArgumentSlots* slots = ArgumentsFor(buffers.call_depth);
  RValue* args = slots->values;
  if (slots->top < node.count) slots->top = node.count;
  for (int i = 0; i < node.count; ++i) {
    const int status = Eval(ctx, node.child(i), args[i]);
    if (status != STATUS_NORMAL) return status;
  }
  // A call whose function writes nothing (a script that ends without a
  // result) gives real 0.
  out.SetReal(0.0);
  if (!CallFunction(node.id, ctx.self, ctx.other, args, node.count, out)) return STATUS_ERROR;
  return STATUS_NORMAL;
}

// The operator of a compound assignment.
int CompoundOperator(int assignment) {
  switch (assignment) {
    case TOKEN_ASSIGN_PLUS:
      return OPERATOR_ADD;
    case TOKEN_ASSIGN_MINUS:
      return OPERATOR_SUBTRACT;
    case TOKEN_ASSIGN_TIMES:
      return OPERATOR_MULTIPLY;
    case TOKEN_ASSIGN_DIVIDE:
      return OPERATOR_DIVIDE;
    case TOKEN_ASSIGN_OR:
      return OPERATOR_BIT_OR;
    case TOKEN_ASSIGN_AND:
      return OPERATOR_BIT_AND;
    default:
      return OPERATOR_BIT_XOR;  // TOKEN_ASSIGN_XOR
  }
}

int Assign(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& variable = node.child(0);
  const RToken& expression = node.child(1);
  int target, index;
  int status = TargetAndIndex(ctx, variable, target, index);
  if (status != STATUS_NORMAL) return status;
  status = Eval(ctx, expression, result);
  if (status != STATUS_NORMAL) return status;
  if (node.id != TOKEN_ASSIGN) {
    RValue current;
    const RValue* slot = index == 0 ? FindPlain(ctx, target, variable) : nullptr;
    if (!slot) {
      status = ReadVariable(ctx, variable, target, index, current);
      if (status != STATUS_NORMAL) return status;
      slot = &current;
    }
    const int op = CompoundOperator(node.id);
    const double left = slot->real, right = result.real;
    const char* message;
    if (slot->kind == VALUE_REAL && result.kind == VALUE_REAL) {
      RValue value;
      value.real = left;
      message = ApplyBinary(op, value, result);
      if (!message) result.real = value.real;
    } else {
      if (slot != &current) current = *slot;
      message = ApplyBinary(op, current, result);
      if (!message) result = std::move(current);
    }
    if (message) return Fail(ctx, expression.position, message);
    if (IsArithmetic(op)) CheckFinite(result, left, right);
  }
  if (!Store(ctx, target, variable, index, result))
    return Fail(ctx, node.position, "Cannot assign to the variable");
  return STATUS_NORMAL;
}

// Both operands are always evaluated, left first; the result replaces the
// left value.
// OP: the operator when it is known at compile time (two reals are then
// computed inline), or 0.
template <int OP>
int EvalBinary(RExecution& ctx, const RToken& node, RValue& out) {
  const RToken& left_node = node.child(0);
  const RToken& right_node = node.child(1);
  RValue scratch;
  int status;
  const RValue* left;
  if (IsPure(right_node)) {
    // The left operand can be read in place: nothing runs before its use.
    left = EvalRef(ctx, left_node, out, status);
  } else {
    status = Eval(ctx, left_node, out);
    left = &out;
  }
  if (status != STATUS_NORMAL) return status;
  const RValue* right = EvalRef(ctx, right_node, scratch, status);
  if (status != STATUS_NORMAL) return status;
  const double l = left->real, r = right->real;
  const char* message;
  if (left->kind == VALUE_REAL && right->kind == VALUE_REAL) {
    if constexpr (OP != 0) {
      double v;
      if (RealBinary<OP>(l, r, v)) {
        out.SetReal(v);
        return STATUS_NORMAL;
      }
    }
    RValue value;
    value.real = l;
    message = ApplyBinary(node.id, value, *right);
    if (!message) out.SetReal(value.real);
  } else {
    if (left != &out) out = *left;
    message = ApplyBinary(node.id, out, *right);
  }
  if (message) return Fail(ctx, right_node.position, message);
  if (IsArithmetic(node.id)) CheckFinite(out, l, r);
  return STATUS_NORMAL;
}

int EvalNode(RExecution& ctx, const RToken& node, RValue& out) {
  switch (node.kind) {
    case NODE_CONSTANT:
      out = node.value;
      return STATUS_NORMAL;
    case NODE_VARIABLE_FIXED:
      if (const RValue* v = FindPlain(ctx, node.target, node)) {
        out = *v;
        return STATUS_NORMAL;
      }
      return ReadVariable(ctx, node, node.target, 0, out);
    case NODE_VARIABLE: {
      int target, index;
      const int status = TargetAndIndex(ctx, node, target, index);
      if (status != STATUS_NORMAL) return status;
      return ReadVariable(ctx, node, target, index, out);
    }
    case NODE_BINARY:
      return EvalBinary<0>(ctx, node, out);
    case NODE_CALL:
      return Call(ctx, node, out);
    case NODE_UNARY: {
      const RToken& operand = node.child(0);
      const int status = Eval(ctx, operand, out);
      if (status != STATUS_NORMAL) return status;
      if (const char* message = ApplyUnary(node.id, out))
        return Fail(ctx, operand.position, message);
      return STATUS_NORMAL;
    }
    default:
      return Fail(ctx, node.position, "(Sub-)expression expected.");
  }
}

// A condition as a real; a string fails with `message` at the statement.
[[gnu::always_inline]] inline int Condition(RExecution& ctx, const RToken& statement,
                                            const RToken& node, const char* message,
                                            double& value) {
  // `local < constant` and `operand < constant` are computed here, without
  // a call.
  constexpr RNodeNumber kLocalLess = NumBinary<OPERATOR_LESS, SHAPE_LOCAL_CONSTANT>;
  constexpr RNodeNumber kLess = NumBinary<OPERATOR_LESS, SHAPE_CONSTANT_RIGHT>;
  if (node.number == kLocalLess) {
    if (NumBinaryInline<OPERATOR_LESS, SHAPE_LOCAL_CONSTANT>(ctx, node, value))
      return STATUS_NORMAL;
  } else if (node.number == kLess) {
    if (NumBinaryInline<OPERATOR_LESS, SHAPE_CONSTANT_RIGHT>(ctx, node, value))
      return STATUS_NORMAL;
  } else if (node.number && node.number(ctx, node, value)) {
    return STATUS_NORMAL;
  }
  RValue scratch;
  int status;
  const RValue* v = EvalRef(ctx, node, scratch, status);
  if (status != STATUS_NORMAL) return status;
  if (v->IsString()) return Fail(ctx, statement.position, message);
  value = v->real;
  return STATUS_NORMAL;
}

// The statement a loop runs: a block of one statement runs just as that
// statement does, so the loop runs the statement itself.
inline const RToken& LoopBody(const RToken& body) {
  return body.kind == NODE_BLOCK && body.count == 1 ? body.child(0) : body;
}

int ExecWhile(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& body = LoopBody(node.child(1));
  for (;;) {
    double condition = 0;
    int status = Condition(ctx, node, node.child(0), "Boolean expression expected", condition);
    if (status != STATUS_NORMAL) return status;
    if (!RealIsTrue(condition)) return STATUS_NORMAL;
    status = Exec(ctx, body, result);
    if (status == STATUS_NORMAL || status == STATUS_CONTINUE) continue;
    return status == STATUS_BREAK ? STATUS_NORMAL : status;
  }
}

int ExecDo(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& body = LoopBody(node.child(0));
  for (;;) {
    int status = Exec(ctx, body, result);
    if (status == STATUS_BREAK) return STATUS_NORMAL;
    if (status != STATUS_NORMAL && status != STATUS_CONTINUE) return status;
    double condition = 0;
    status = Condition(ctx, node, node.child(1), "Boolean expression expected", condition);
    if (status != STATUS_NORMAL) return status;
    if (RealIsTrue(condition)) return STATUS_NORMAL;
  }
}

template <bool STEP>
int ExecFor(RExecution& ctx, const RToken& node, RValue& result);

int ExecRepeat(RExecution& ctx, const RToken& node, RValue& result) {
  RValue scratch;
  int status;
  const RValue* count = EvalRef(ctx, node.child(0), scratch, status);
  if (status != STATUS_NORMAL) return status;
  if (count->IsString()) return Fail(ctx, node.position, "Repeat count must be a number");
  const std::int64_t n = RealToInt64(count->real);
  const RToken& body = LoopBody(node.child(1));
  for (std::int64_t i = 0; i < n; ++i) {
    status = Exec(ctx, body, result);
    if (status == STATUS_NORMAL || status == STATUS_CONTINUE) continue;
    return status == STATUS_BREAK ? STATUS_NORMAL : status;
  }
  return STATUS_NORMAL;
}

// Runs a with body for one instance: self becomes the instance and other the
// previous self, both restored afterwards.
int WithBody(RExecution& ctx, const RToken& body, CInstance* inst, RValue& result) {
  const RExecution outer = ctx;
  ctx.other = outer.self;
  ctx.other_list = outer.self_list;
  ctx.self = inst;
  ctx.self_list = nullptr;
  const int status = Exec(ctx, body, result);
  ctx = outer;
  return status;
}

// Iterating forms: continue goes on, break ends the statement normally.
template <class CountFn, class AtFn>
int WithEach(RExecution& ctx, const RToken& body, RValue& result, CountFn count, AtFn at) {
  const int n = count();
  for (int i = 0; i < n; ++i) {
    if (i >= count()) break;  // the list shrank under the body
    CInstance* inst = at(i);
    if (!inst || g_instances.destroyed(inst)) continue;
    const int status = WithBody(ctx, body, inst, result);
    if (status == STATUS_NORMAL || status == STATUS_CONTINUE) continue;
    return status == STATUS_BREAK ? STATUS_NORMAL : status;
  }
  return STATUS_NORMAL;
}

// Single-instance forms pass the body's status on, continue becoming normal.
int WithOne(RExecution& ctx, const RToken& body, CInstance* inst, RValue& result) {
  const int status = WithBody(ctx, body, inst, result);
  return status == STATUS_CONTINUE ? STATUS_NORMAL : status;
}

int ExecWith(RExecution& ctx, const RToken& node, RValue& result) {
  RValue scratch;
  int status;
  const RValue* v = EvalRef(ctx, node.child(0), scratch, status);
  if (status != STATUS_NORMAL) return status;
  if (v->IsString()) return Fail(ctx, node.position, "Object id expected");
  const int target = RealToInt32(v->real);
  const RToken& body = node.child(1);
  switch (target) {
    case TARGET_LOCAL:
      return Fail(ctx, node.position, "Cannot use local in with statement.");
    case TARGET_GLOBAL:
      return Fail(ctx, node.position, "Cannot use global in with statement.");
    case TARGET_NOONE:
      return STATUS_NORMAL;
    case TARGET_ALL:
      return WithEach(
          ctx, body, result, [] { return g_instances.active_count(); },
          [](int i) { return g_instances.active_at(i); });
    case TARGET_OTHER:
      return WithOne(ctx, body, ctx.other, result);
    case TARGET_SELF:
    case TARGET_UNSPECIFIED:
      return WithOne(ctx, body, ctx.self, result);
    default:
      break;
  }
  if (target < 0) return STATUS_NORMAL;  // matches no object
  if (target < kFirstInstanceId)
    return WithEach(
        ctx, body, result, [target] { return g_instances.family_count(target); },
        [target](int i) { return g_instances.family_at(target, i); });
  CInstance* inst = g_instances.find_by_id(target);
  if (!inst || g_instances.destroyed(inst)) return STATUS_NORMAL;
  return WithOne(ctx, body, inst, result);
}

bool SameValue(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  if (a.IsString()) return a.str.view() == b.str.view();
  return a.real == b.real;
}

int ExecSwitch(RExecution& ctx, const RToken& node, RValue& result) {
  RValue value;
  int status = Eval(ctx, node.child(0), value);
  if (status != STATUS_NORMAL) return status;
  // The first label in the text that matches (or a default) is where the
  // body starts.
  int start = -1;
  RValue scratch;
  for (int i = 1; i < node.count && start < 0; ++i) {
    const RToken& label = node.child(i);
    if (label.kind == NODE_DEFAULT) {
      start = i;
    } else if (label.kind == NODE_CASE) {
      const RValue* v = EvalRef(ctx, label.child(0), scratch, status);
      if (status != STATUS_NORMAL) return status;
      if (SameValue(*v, value)) start = i;
    }
  }
  if (start < 0) return STATUS_NORMAL;
  for (int i = start + 1; i < node.count; ++i) {
    const RToken& statement = node.child(i);
    if (statement.kind == NODE_CASE || statement.kind == NODE_DEFAULT) continue;
    status = Exec(ctx, statement, result);
    if (status == STATUS_BREAK) return STATUS_NORMAL;
    if (status != STATUS_NORMAL) return status;
  }
  return STATUS_NORMAL;
}

int ExecReturn(RExecution& ctx, const RToken& node, RValue& result) {
  const int status = Eval(ctx, node.child(0), result);
  return status != STATUS_NORMAL ? status : STATUS_EXIT;
}

int ExecNode(RExecution& ctx, const RToken& node, RValue& result) {
  switch (node.kind) {
    case NODE_ASSIGN:
      return Assign(ctx, node, result);
    case NODE_CALL:
      return Call(ctx, node, result);
    case NODE_BLOCK:
      for (int i = 0; i < node.count; ++i) {
        const int status = Exec(ctx, node.child(i), result);
        if (status != STATUS_NORMAL) return status;
      }
      return STATUS_NORMAL;
    case NODE_IF: {
      double condition = 0;
      const int status = Condition(ctx, node, node.child(0), "Expression expected", condition);
      if (status != STATUS_NORMAL) return status;
      // Strictly above 0.5, whereas loops go on at 0.5 itself.
      if (condition > 0.5) return Exec(ctx, node.child(1), result);
      if (node.count > 2) return Exec(ctx, node.child(2), result);
      return STATUS_NORMAL;
    }
    case NODE_WHILE:
      return ExecWhile(ctx, node, result);
    case NODE_DO:
      return ExecDo(ctx, node, result);
    case NODE_FOR:
      return ExecFor<false>(ctx, node, result);
    case NODE_REPEAT:
      return ExecRepeat(ctx, node, result);
    case NODE_EXIT:
      return STATUS_EXIT;
    case NODE_BREAK:
      return STATUS_BREAK;
    case NODE_CONTINUE:
      return STATUS_CONTINUE;
    case NODE_RETURN:
      return ExecReturn(ctx, node, result);
    case NODE_WITH:
      return ExecWith(ctx, node, result);
    case NODE_SWITCH:
      return ExecSwitch(ctx, node, result);
    case NODE_CASE:
      return Fail(ctx, node.position, "Case statement only allowed inside switch statement.");
    case NODE_DEFAULT:
      return Fail(ctx, node.position, "Default statement only allowed inside switch statement.");
    case NODE_VAR:
      return STATUS_NORMAL;
    case NODE_GLOBALVAR:
      for (int i = 0; i < node.count; ++i) DeclareGlobal(node.child(i).id);
      return STATUS_NORMAL;
    default:
      return Fail(ctx, node.position, "Statement expected.");
  }
}

// --- The compiled form ------------------------------------------------------
//
// Handlers bound to the nodes when the code is compiled. The `Num...`
// handlers evaluate side-effect-free nodes as reals; whenever they meet
// anything else (a string, a missing variable, a fault) they give up, and
// the node is run through its general handler, which forms the exact error.
// Giving up is safe because nothing ran that could have changed anything.

bool NumConstant(RExecution&, const RToken& node, double& out) {
  out = node.value.real;
  return true;
}

inline bool NumLocal(RExecution& ctx, const RToken& node, double& out) {
  const RLocalSlot& slot = ctx.frame->slots[static_cast<std::size_t>(node.slot)];
  if (!slot.exists || slot.value.kind != VALUE_REAL) return false;
  out = slot.value.real;
  return true;
}

bool NumVariable(RExecution& ctx, const RToken& node, double& out) {
  const RValue* v = FindPlain(ctx, node.target, node);
  if (!v || v->kind != VALUE_REAL) return false;
  out = v->real;
  return true;
}

// A built-in variable of self or other, through its getter (which reads and
// changes nothing).
bool NumBuiltin(RExecution& ctx, const RToken& node, double& out) {
  const RBuiltinVariable* entry = FindBuiltinVariable(node.id);
  if (!entry || !entry->getter) return false;
  RValue v;
  if (!entry->getter(node.target == TARGET_OTHER ? ctx.other : ctx.self, 0, v) ||
      v.kind != VALUE_REAL)
    return false;
  out = v.real;
  return true;
}

// argument0..argument15 of self, other or a bare name: the slot of the
// running call itself, whichever the instance.
template <int N>
bool NumArgument(RExecution&, const RToken&, double& out) {
  const RValue& v = g_arguments[N];
  if (v.kind != VALUE_REAL) return false;
  out = v.real;
  return true;
}

template <int N>
int EvalArgument(RExecution&, const RToken&, RValue& out) {
  out = g_arguments[N];
  return STATUS_NORMAL;
}

template <std::size_t... N>
constexpr std::array<std::pair<RNodeNumber, RNodeRun>, sizeof...(N)> ArgumentHandlers(
    std::index_sequence<N...>) {
  return {std::pair<RNodeNumber, RNodeRun>{NumArgument<N>, EvalArgument<N>}...};
}
constexpr auto kArgumentHandlers =
    ArgumentHandlers(std::make_index_sequence<kMaxFunctionArguments>());

// The argument slot a built-in variable reads (argument0..argument15), or -1.
int ArgumentSlotOf(int id) {
  const RBuiltinVariable* entry = FindBuiltinVariable(id);
  if (!entry) return -1;
  for (int i = 0; i < kMaxFunctionArguments; ++i)
    if (entry->name == "argument" + std::to_string(i)) return i;
  return -1;
}

// The real of a node that has a `number` handler; the commonest leaves (a
// local, a constant, an instance or global variable, argument0) are read
// without a call.
[[gnu::always_inline]] inline bool NumberOf(RExecution& ctx, const RToken& node, double& out) {
  if (node.number == NumLocal) return NumLocal(ctx, node, out);
  if (node.number == NumConstant) {
    out = node.value.real;
    return true;
  }
  if (node.number == NumVariable) return NumVariable(ctx, node, out);
  if (node.number == NumArgument<0>) return NumArgument<0>(ctx, node, out);
  return node.number(ctx, node, out);
}

// A real as an array index, rounded as every integer conversion rounds
// (halves to even); false when it is outside 0 .. kArrayDimension - 1.
[[gnu::always_inline]] inline bool ArrayIndexOf(double real, int& k) {
  if (real >= 0.0 && real < kArrayDimension - 0.5) {
    // Adding and removing 2^52 rounds a non-negative real to an integer.
    constexpr double kTwo52 = 4503599627370496.0;
    k = static_cast<int>((real + kTwo52) - kTwo52);
    return true;
  }
  const std::int64_t r = RealToInt64(real);
  if (r < 0 || r >= kArrayDimension) return false;
  k = static_cast<int>(r);
  return true;
}

// The flattened index of a local array cell with N side-effect-free indices
// (1 or 2); false when an index is not a real or out of range.
template <int N>
[[gnu::always_inline]] inline bool CellIndex(RExecution& ctx, const RToken& node, int& index) {
  index = 0;
  for (int i = 1; i <= N; ++i) {
    const RToken& child = node.child(i);
    double real;
    if (!NumberOf(ctx, child, real)) return false;
    int k;
    if (!ArrayIndexOf(real, k)) return false;
    index = index * kArrayDimension + k;
  }
  return true;
}

// The cell of a local's array at the flattened index of N indices (0 is the
// plain value), or null when it does not exist. One index is a column of
// the first row.
template <int N>
[[gnu::always_inline]] inline const RValue* FindLocalCell(const RLocalSlot& slot, int index) {
  if (index == 0) return &slot.value;
  if constexpr (N == 1) {
    if (slot.rows == 0) return nullptr;
    const std::vector<RValue>& cells = slot.array[0];
    const auto column = static_cast<std::size_t>(index);
    return column < cells.size() ? &cells[column] : nullptr;
  } else {
    return FindCell(slot, index);
  }
}

// A cell of a local array with N side-effect-free indices.
template <int N>
[[gnu::always_inline]] inline bool LocalCellNumber(RExecution& ctx, const RToken& node,
                                                   double& out) {
  int index;
  if (!CellIndex<N>(ctx, node, index)) return false;
  const RLocalSlot& slot = ctx.frame->slots[static_cast<std::size_t>(node.slot)];
  if (!slot.exists) return false;
  const RValue* v = FindLocalCell<N>(slot, index);
  if (!v || v->kind != VALUE_REAL) return false;
  out = v->real;
  return true;
}

template <int N>
bool NumLocalCell(RExecution& ctx, const RToken& node, double& out) {
  return LocalCellNumber<N>(ctx, node, out);
}

template <int OP>
bool NumUnary(RExecution& ctx, const RToken& node, double& out) {
  const RToken& operand = node.child(0);
  double v;
  if (!NumberOf(ctx, operand, v)) return false;
  if constexpr (OP == OPERATOR_NOT)
    out = v < 0.5 ? 1.0 : 0.0;
  else if constexpr (OP == OPERATOR_ADD)
    out = v;
  else if constexpr (OP == OPERATOR_SUBTRACT)
    out = -v;
  else
    out = static_cast<double>(~RealToInt64(v));  // OPERATOR_BIT_NOT
  return true;
}

// The binary operator OP on two reals, as ApplyBinary computes it; false
// where ApplyBinary fails. A non-finite result of finite operands is the
// arithmetic fault.
template <int OP>
inline bool RealBinary(double l, double r, double& out) {
  if constexpr (OP == OPERATOR_ADD)
    out = l + r;
  else if constexpr (OP == OPERATOR_SUBTRACT)
    out = l - r;
  else if constexpr (OP == OPERATOR_MULTIPLY)
    out = l * r;
  else if constexpr (OP == OPERATOR_DIVIDE) {
    if (r == 0.0) return false;
    out = l / r;
  } else if constexpr (OP == OPERATOR_LESS)
    out = (l - r) < 0.0 ? 1.0 : 0.0;
  else if constexpr (OP == OPERATOR_LESS_EQUAL)
    out = (l - r) <= 0.0 ? 1.0 : 0.0;
  else if constexpr (OP == OPERATOR_GREATER)
    out = (l - r) > 0.0 ? 1.0 : 0.0;
  else if constexpr (OP == OPERATOR_GREATER_EQUAL)
    out = (l - r) >= 0.0 ? 1.0 : 0.0;
  else if constexpr (OP == OPERATOR_EQUAL || OP == OPERATOR_EQUAL_ASSIGN)
    out = (l - r) == 0.0 ? 1.0 : 0.0;
  else if constexpr (OP == OPERATOR_NOT_EQUAL)
    out = (l - r) != 0.0 ? 1.0 : 0.0;
  else {
    RValue left = RValue::Real(l);
    if (ApplyBinary(OP, left, RValue::Real(r))) return false;
    out = left.real;
  }
  if constexpr (OP == OPERATOR_ADD || OP == OPERATOR_SUBTRACT || OP == OPERATOR_MULTIPLY ||
                OP == OPERATOR_DIVIDE || OP == OPERATOR_MOD || OP == OPERATOR_DIV) {
    if (!std::isfinite(out) && std::isfinite(l) && std::isfinite(r)) ArithmeticFault();
  }
  return true;
}

// The body of NumBinary, for the places that run a binary operator of a
// known shape without a call.
template <int OP, int SHAPE>
[[gnu::always_inline]] inline bool NumBinaryInline(RExecution& ctx, const RToken& node,
                                                   double& out) {
  const RToken& left = node.child(0);
  const RToken& right = node.child(1);
  double l, r;
  if constexpr (SHAPE == SHAPE_LOCAL_CONSTANT || SHAPE == SHAPE_LOCAL_LOCAL) {
    if (!NumLocal(ctx, left, l)) return false;
  } else {
    if (!NumberOf(ctx, left, l)) return false;
  }
  if constexpr (SHAPE == SHAPE_ANY) {
    if (!NumberOf(ctx, right, r)) return false;
  } else if constexpr (SHAPE == SHAPE_LOCAL_LOCAL) {
    if (!NumLocal(ctx, right, r)) return false;
  } else {
    r = right.value.real;
  }
  return RealBinary<OP>(l, r, out);
}

template <int OP, int SHAPE>
bool NumBinary(RExecution& ctx, const RToken& node, double& out) {
  return NumBinaryInline<OP, SHAPE>(ctx, node, out);
}

// The side-effect-free form of a binary operator, or null.
template <int SHAPE>
RNodeNumber NumBinaryFor(int op) {
  switch (op) {
    case OPERATOR_EQUAL_ASSIGN:
      return NumBinary<OPERATOR_EQUAL_ASSIGN, SHAPE>;
    case OPERATOR_AND:
      return NumBinary<OPERATOR_AND, SHAPE>;
    case OPERATOR_OR:
      return NumBinary<OPERATOR_OR, SHAPE>;
    case OPERATOR_LESS:
      return NumBinary<OPERATOR_LESS, SHAPE>;
    case OPERATOR_LESS_EQUAL:
      return NumBinary<OPERATOR_LESS_EQUAL, SHAPE>;
    case OPERATOR_EQUAL:
      return NumBinary<OPERATOR_EQUAL, SHAPE>;
    case OPERATOR_NOT_EQUAL:
      return NumBinary<OPERATOR_NOT_EQUAL, SHAPE>;
    case OPERATOR_GREATER_EQUAL:
      return NumBinary<OPERATOR_GREATER_EQUAL, SHAPE>;
    case OPERATOR_GREATER:
      return NumBinary<OPERATOR_GREATER, SHAPE>;
    case OPERATOR_ADD:
      return NumBinary<OPERATOR_ADD, SHAPE>;
    case OPERATOR_SUBTRACT:
      return NumBinary<OPERATOR_SUBTRACT, SHAPE>;
    case OPERATOR_MULTIPLY:
      return NumBinary<OPERATOR_MULTIPLY, SHAPE>;
    case OPERATOR_DIVIDE:
      return NumBinary<OPERATOR_DIVIDE, SHAPE>;
    case OPERATOR_DIV:
      return NumBinary<OPERATOR_DIV, SHAPE>;
    case OPERATOR_MOD:
      return NumBinary<OPERATOR_MOD, SHAPE>;
    case OPERATOR_XOR:
      return NumBinary<OPERATOR_XOR, SHAPE>;
    case OPERATOR_BIT_OR:
      return NumBinary<OPERATOR_BIT_OR, SHAPE>;
    case OPERATOR_BIT_AND:
      return NumBinary<OPERATOR_BIT_AND, SHAPE>;
    case OPERATOR_BIT_XOR:
      return NumBinary<OPERATOR_BIT_XOR, SHAPE>;
    case OPERATOR_SHIFT_LEFT:
      return NumBinary<OPERATOR_SHIFT_LEFT, SHAPE>;
    case OPERATOR_SHIFT_RIGHT:
      return NumBinary<OPERATOR_SHIFT_RIGHT, SHAPE>;
    default:
      return nullptr;
  }
}

// The compound assignment `op` on two reals; false where it fails.
inline bool RealCompound(int assignment, double l, double r, double& out) {
  switch (assignment) {
    case TOKEN_ASSIGN_PLUS:
      return RealBinary<OPERATOR_ADD>(l, r, out);
    case TOKEN_ASSIGN_MINUS:
      return RealBinary<OPERATOR_SUBTRACT>(l, r, out);
    case TOKEN_ASSIGN_TIMES:
      return RealBinary<OPERATOR_MULTIPLY>(l, r, out);
    case TOKEN_ASSIGN_DIVIDE:
      return RealBinary<OPERATOR_DIVIDE>(l, r, out);
    case TOKEN_ASSIGN_OR:
      return RealBinary<OPERATOR_BIT_OR>(l, r, out);
    case TOKEN_ASSIGN_AND:
      return RealBinary<OPERATOR_BIT_AND>(l, r, out);
    case TOKEN_ASSIGN_XOR:
      return RealBinary<OPERATOR_BIT_XOR>(l, r, out);
    default:
      return false;
  }
}

int EvalConstant(RExecution&, const RToken& node, RValue& out) {
  out = node.value;
  return STATUS_NORMAL;
}

// A side-effect-free node: as a real when it is one, else the general way.
int EvalNumber(RExecution& ctx, const RToken& node, RValue& out) {
  double v;
  if (node.number(ctx, node, v)) {
    out.SetReal(v);
    return STATUS_NORMAL;
  }
  return EvalNode(ctx, node, out);
}

int ExecBlock(RExecution& ctx, const RToken& node, RValue& result) {
  for (int i = 0; i < node.count; ++i) {
    const RToken& statement = node.child(i);
    const int status = statement.exec(ctx, statement, result);
    if (status != STATUS_NORMAL) return status;
  }
  return STATUS_NORMAL;
}

// A plain or compound assignment of the real v to an existing variable's
// slot, done in place; false (nothing changed but the result) where the
// general form must run.
template <int ASSIGN>
inline bool AssignReal(RValue& slot, double v, RValue& result) {
  if constexpr (ASSIGN == TOKEN_ASSIGN) {
    slot.SetReal(v);
    result.SetReal(v);
    return true;
  } else {
    double out;
    if (slot.kind != VALUE_REAL) return false;
    result.SetReal(v);
    if (!RealCompound(ASSIGN, slot.real, v, out)) return false;
    slot.real = out;
    result.real = out;
    return true;
  }
}

// An assignment to a variable with a fixed designator whose value is a
// side-effect-free real, to a variable that exists: written in place.
template <int ASSIGN>
int AssignPlain(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& variable = node.child(0);
  const RToken& expression = node.child(1);
  double v;
  if (expression.number && NumberOf(ctx, expression, v)) {
    // Every variable list the slot can be in belongs to the running code,
    // the instances or the global store, none of them read-only.
    auto* slot = const_cast<RValue*>(FindPlain(ctx, variable.target, variable));
    if (slot && AssignReal<ASSIGN>(*slot, v, result)) return STATUS_NORMAL;
  }
  return Assign(ctx, node, result);
}

// The same for a local of the frame, which a plain assignment creates.
template <int ASSIGN>
[[gnu::always_inline]] inline int AssignLocal(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& expression = node.child(1);
  double v;
  const bool real = expression.number == NumLocalCell<1>
                        ? LocalCellNumber<1>(ctx, expression, v)
                        : expression.number && NumberOf(ctx, expression, v);
  if (real) {
    RLocalSlot& slot = ctx.frame->slots[static_cast<std::size_t>(node.child(0).slot)];
    if constexpr (ASSIGN == TOKEN_ASSIGN) slot.exists = true;
    if (slot.exists && AssignReal<ASSIGN>(slot.value, v, result)) return STATUS_NORMAL;
  }
  return Assign(ctx, node, result);
}

// The in-place assignments to a local and to a variable with a fixed
// designator, for an assignment token.
std::pair<RNodeRun, RNodeRun> InPlaceAssignments(int assignment) {
  switch (assignment) {
    case TOKEN_ASSIGN:
      return {AssignLocal<TOKEN_ASSIGN>, AssignPlain<TOKEN_ASSIGN>};
    case TOKEN_ASSIGN_PLUS:
      return {AssignLocal<TOKEN_ASSIGN_PLUS>, AssignPlain<TOKEN_ASSIGN_PLUS>};
    case TOKEN_ASSIGN_MINUS:
      return {AssignLocal<TOKEN_ASSIGN_MINUS>, AssignPlain<TOKEN_ASSIGN_MINUS>};
    case TOKEN_ASSIGN_TIMES:
      return {AssignLocal<TOKEN_ASSIGN_TIMES>, AssignPlain<TOKEN_ASSIGN_TIMES>};
    case TOKEN_ASSIGN_DIVIDE:
      return {AssignLocal<TOKEN_ASSIGN_DIVIDE>, AssignPlain<TOKEN_ASSIGN_DIVIDE>};
    case TOKEN_ASSIGN_OR:
      return {AssignLocal<TOKEN_ASSIGN_OR>, AssignPlain<TOKEN_ASSIGN_OR>};
    case TOKEN_ASSIGN_AND:
      return {AssignLocal<TOKEN_ASSIGN_AND>, AssignPlain<TOKEN_ASSIGN_AND>};
    case TOKEN_ASSIGN_XOR:
      return {AssignLocal<TOKEN_ASSIGN_XOR>, AssignPlain<TOKEN_ASSIGN_XOR>};
    default:
      return {Assign, Assign};
  }
}

// A plain assignment to a cell of a local array with N side-effect-free
// indices: the value is evaluated after the indices, as always. A real
// written to a cell that exists is written in place.
template <int N>
[[gnu::always_inline]] inline int AssignCell(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& variable = node.child(0);
  int index;
  if (!CellIndex<N>(ctx, variable, index)) return Assign(ctx, node, result);
  const RToken& expression = node.child(1);
  double v;
  if (expression.number && NumberOf(ctx, expression, v)) {
    result.SetReal(v);
    RLocalSlot& slot = ctx.frame->slots[static_cast<std::size_t>(variable.slot)];
    if (slot.exists && index != 0) {
      // One index is a column of the first row.
      const auto row = N == 1 ? 0 : static_cast<std::size_t>(index / kArrayDimension);
      const auto column = static_cast<std::size_t>(N == 1 ? index : index % kArrayDimension);
      if (row < slot.rows) {
        std::vector<RValue>& cells = slot.array[row];
        if (column < cells.size()) {
          cells[column].SetReal(v);
          return STATUS_NORMAL;
        }
        if (column == cells.size()) {
          cells.push_back(RValue::Real(v));
          return STATUS_NORMAL;
        }
      }
    }
  } else {
    const int status = Eval(ctx, expression, result);
    if (status != STATUS_NORMAL) return status;
  }
  StoreLocal(ctx, variable, index, result);
  return STATUS_NORMAL;
}

// STEP: the increment is `local += constant` (bound only then), done in
// place while the local holds a real; the general assignment otherwise.
// Runs the statement of a loop; the commonest (a compound or plain
// assignment to a local, a write to a cell of a local array) without a call.
[[gnu::always_inline]] inline int RunLoopStatement(RExecution& ctx, const RToken& body,
                                                   RValue& result) {
  if (body.exec == AssignLocal<TOKEN_ASSIGN_PLUS>)
    return AssignLocal<TOKEN_ASSIGN_PLUS>(ctx, body, result);
  if (body.exec == AssignCell<1>) return AssignCell<1>(ctx, body, result);
  return Exec(ctx, body, result);
}

template <bool STEP>
int ExecFor(RExecution& ctx, const RToken& node, RValue& result) {
  RValue scratch;
  int status = Exec(ctx, node.child(0), scratch);
  if (status != STATUS_NORMAL) return status;
  const RToken& condition_node = node.child(1);
  const RToken& increment = node.child(2);
  const RToken& body = LoopBody(node.child(3));
  for (;;) {
    double condition = 0;
    status = Condition(ctx, node, condition_node, "Expression expected", condition);
    if (status != STATUS_NORMAL) return status;
    if (!RealIsTrue(condition)) return STATUS_NORMAL;
    status = RunLoopStatement(ctx, body, result);
    if (status == STATUS_BREAK) return STATUS_NORMAL;
    if (status != STATUS_NORMAL && status != STATUS_CONTINUE) return status;
    if constexpr (STEP) {
      RLocalSlot& slot = ctx.frame->slots[static_cast<std::size_t>(increment.child(0).slot)];
      double next;
      if (slot.exists && slot.value.kind == VALUE_REAL &&
          RealBinary<OPERATOR_ADD>(slot.value.real, increment.child(1).value.real, next)) {
        slot.value.real = next;
        continue;
      }
    }
    status = Exec(ctx, increment, scratch);
    if (status != STATUS_NORMAL) return status;
  }
}

// A return whose value is side-effect-free: a real is returned without a
// call.
inline int ExecReturnNumber(RExecution& ctx, const RToken& node, RValue& result) {
  const RToken& value = node.child(0);
  double v;
  if (NumberOf(ctx, value, v)) {
    result.SetReal(v);
    return STATUS_EXIT;
  }
  return ExecReturn(ctx, node, result);
}

int ExecIf(RExecution& ctx, const RToken& node, RValue& result) {
  double condition = 0;
  const int status = Condition(ctx, node, node.child(0), "Expression expected", condition);
  if (status != STATUS_NORMAL) return status;
  // Strictly above 0.5, whereas loops go on at 0.5 itself.
  if (condition > 0.5) {
    // A guard that returns a plain value is run without a call.
    const RToken& then = node.child(1);
    if (then.exec == ExecReturnNumber) return ExecReturnNumber(ctx, then, result);
    return Exec(ctx, then, result);
  }
  if (node.count > 2) return Exec(ctx, node.child(2), result);
  return STATUS_NORMAL;
}

// Binds the handlers of one node; its children are bound already.
void BindNode(RToken& node) {
  node.exec = ExecNode;
  node.eval = EvalNode;
  node.number = nullptr;
  auto all_numbers = [&node](int from) {
    for (int i = from; i < node.count; ++i)
      if (!node.child(i).number) return false;
    return true;
  };
  switch (node.kind) {
    case NODE_CONSTANT:
      node.eval = EvalConstant;
      if (node.value.kind == VALUE_REAL) node.number = NumConstant;
      break;
    case NODE_VARIABLE_FIXED:
      if (node.target == TARGET_LOCAL && node.slot >= 0)
        node.number = NumLocal;
      else if (node.id > kMaxBuiltinVariableId)
        node.number = NumVariable;
      else if (node.target == TARGET_SELF || node.target == TARGET_OTHER ||
               node.target == TARGET_UNSPECIFIED) {
        node.number = NumBuiltin;
        const int slot = ArgumentSlotOf(node.id);
        if (slot >= 0)
          std::tie(node.number, node.eval) = kArgumentHandlers[static_cast<std::size_t>(slot)];
      }
      break;
    case NODE_VARIABLE:
      if (node.slot >= 0 && node.count >= 2 && node.count <= 3 && all_numbers(1)) {
        node.number = node.count == 2 ? NumLocalCell<1> : NumLocalCell<2>;
        node.eval = EvalNumber;
      }
      break;
    case NODE_UNARY:
      if (node.count == 1 && all_numbers(0)) {
        switch (node.id) {
          case OPERATOR_NOT:
            node.number = NumUnary<OPERATOR_NOT>;
            break;
          case OPERATOR_ADD:
            node.number = NumUnary<OPERATOR_ADD>;
            break;
          case OPERATOR_SUBTRACT:
            node.number = NumUnary<OPERATOR_SUBTRACT>;
            break;
          case OPERATOR_BIT_NOT:
            node.number = NumUnary<OPERATOR_BIT_NOT>;
            break;
          default:
            break;
        }
      }
      if (node.number) node.eval = EvalNumber;
      break;
    case NODE_BINARY:
      if (node.count == 2 && all_numbers(0)) {
        const bool local_left = node.child(0).number == NumLocal;
        if (local_left && node.child(1).number == NumLocal)
          node.number = NumBinaryFor<SHAPE_LOCAL_LOCAL>(node.id);
        else if (node.child(1).number == NumConstant)
          node.number = local_left ? NumBinaryFor<SHAPE_LOCAL_CONSTANT>(node.id)
                                   : NumBinaryFor<SHAPE_CONSTANT_RIGHT>(node.id);
        else
          node.number = NumBinaryFor<SHAPE_ANY>(node.id);
      }
      if (node.number)
        node.eval = EvalNumber;
      else if (node.id == OPERATOR_ADD)
        node.eval = EvalBinary<OPERATOR_ADD>;
      else if (node.id == OPERATOR_SUBTRACT)
        node.eval = EvalBinary<OPERATOR_SUBTRACT>;
      else if (node.id == OPERATOR_MULTIPLY)
        node.eval = EvalBinary<OPERATOR_MULTIPLY>;
      else
        node.eval = EvalBinary<0>;
      break;
    case NODE_CALL: {
      const bool script = node.id >= kScriptIdBase && node.id < kExtensionIdBase;
      node.exec = script ? CallScriptNode : Call;
      node.eval = node.exec;
      break;
    }
    case NODE_ASSIGN: {
      node.exec = Assign;
      if (node.count != 2) break;
      const RToken& variable = node.child(0);
      if (variable.number == NumLocal)
        node.exec = InPlaceAssignments(node.id).first;
      else if (variable.kind == NODE_VARIABLE_FIXED)
        node.exec = InPlaceAssignments(node.id).second;
      else if (variable.number == NumLocalCell<1> && node.id == TOKEN_ASSIGN)
        node.exec = AssignCell<1>;
      else if (variable.number == NumLocalCell<2> && node.id == TOKEN_ASSIGN)
        node.exec = AssignCell<2>;
      break;
    }
    case NODE_BLOCK:
      node.exec = ExecBlock;
      break;
    case NODE_IF:
      node.exec = ExecIf;
      break;
    case NODE_WHILE:
      node.exec = ExecWhile;
      break;
    case NODE_DO:
      node.exec = ExecDo;
      break;
    case NODE_FOR: {
      const RToken& increment = node.child(2);
      const bool step = increment.exec == AssignLocal<TOKEN_ASSIGN_PLUS> &&
                        increment.child(1).number == NumConstant;
      node.exec = step ? ExecFor<true> : ExecFor<false>;
      break;
    }
    case NODE_REPEAT:
      node.exec = ExecRepeat;
      break;
    case NODE_RETURN:
      node.exec = node.count == 1 && node.child(0).number ? ExecReturnNumber : ExecReturn;
      break;
    default:
      break;
  }
}

}  // namespace

void BindCode(std::vector<RToken>& nodes) {
  // Children are laid out after their parent.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) BindNode(*it);
}

bool Execute(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  ClearCompileError();
  if (!code || !code->IsCompiled()) {
    CompileError(code, 1, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code->Kind() == CODE_CONSTANT_EXPRESSION) {
    result = code->Constant();
    return true;
  }
  if (!self || !other) {
    CompileError(code, 1, "Internal Error: Executing code for nil instance.");
    return false;
  }
  return RunCompiled(self, other, code, result);
}

namespace {

[[gnu::cold, gnu::noinline]] void NestedTooDeeply() { throw StepAbort("code nested too deeply"); }

// Runs the root of compiled code that is not a constant expression.
[[gnu::always_inline]] inline int RunRoot(RExecution& ctx, const CCode* code, RValue& result) {
  const RToken& root = *code->Root();
  if (root.kind == NODE_BLOCK && !code->IsExpression()) {
    // The statements of the program, run as its block runs them.
    for (int i = 0; i < root.count; ++i) {
      const RToken& statement = root.child(i);
      const int status = statement.exec(ctx, statement, result);
      if (status != STATUS_NORMAL) return status;
    }
    return STATUS_NORMAL;
  }
  if (code->IsExpression()) return Eval(ctx, root, result);
  if (root.kind == NODE_EMPTY_PROGRAM) return STATUS_NORMAL;
  return Fail(ctx, root.position, "This is not a program.");
}

// Runs compiled code on the frame of the next execution level, below a
// running execution (depth at least 1): beyond the deepest nesting, or past
// the stack budget, the step is abandoned.
[[gnu::always_inline]] inline int RunNested(CInstance* self, CInstance* other, const CCode* code,
                                            RValue& result) {
  ExecBuffers& buffers = Buffers();
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (buffers.execute_depth >= kMaxExecuteDepth || buffers.stack_base - here > kStackBudget)
      [[unlikely]]
    NestedTooDeeply();
  DepthGuard guard(buffers.execute_depth);
  // The locals live for this execution only; the frame of this level keeps
  // its storage for the next.
  RFrame* frame = FrameFor(buffers.execute_depth - 1);
  const auto locals = static_cast<std::size_t>(code->LocalCount());
  if (locals > 0 && frame->slots.size() < locals) frame->slots.resize(locals);
  frame->in_use = locals;
  struct FrameRelease {
    RFrame* frame;
    [[gnu::always_inline]] ~FrameRelease() {
      if (frame->in_use > 0 || frame->extra.Count() > 0) frame->Release();
    }
  } release{frame};
  RExecution ctx{self, other, frame, code};
  return RunRoot(ctx, code, result);
}

// Runs compiled code that is not a constant expression, for self and other
// (both present), with the code's locals on the frame of the next execution
// level.
inline bool RunCompiled(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  ExecBuffers& buffers = Buffers();
  if (buffers.execute_depth == 0)
    buffers.stack_base = static_cast<const char*>(__builtin_frame_address(0));
  return RunNested(self, other, code, result) != STATUS_ERROR;
}

// The game's scripts. The store is one object for the program's whole
// life, so its address is asked for once.
constinit CResourceStore<CScript>* g_script_store = nullptr;
inline CResourceStore<CScript>& ScriptStore() {
  if (!g_script_store) [[unlikely]]
    g_script_store = &Scripts();
  return *g_script_store;
}

// A script call that the fast way does not take: whatever the general way
// makes of it (nothing, or an error).
[[gnu::noinline]] int CallScriptGeneral(RExecution& ctx, const RToken& node, RValue* args,
                                        RValue& out) {
  out.SetReal(0.0);
  if (!CallFunction(node.id, ctx.self, ctx.other, args, node.count, out)) return STATUS_ERROR;
  return STATUS_NORMAL;
}

[[gnu::cold, gnu::noinline]] int ScriptCallFailed(int index, RValue& out) {
  out.SetString(RString("ERROR"));
  ScriptFailed(index);
  return STATUS_ERROR;
}

// A call of one of the game's scripts, made as CallFunction makes it but
// without setting the arguments aside: they are evaluated into the argument
// slots of this call level, and the script runs on those slots. Nothing the
// call cannot touch is set up or cleared: the error channel only when
// something was written to it, the frame's slots only when the script has
// locals.
int CallScriptNode(RExecution& ctx, const RToken& node, RValue& out) {
  ExecBuffers& buffers = Buffers();
  DepthGuard guard(buffers.call_depth);
  RArgumentSlots* slots = ArgumentsFor(buffers.call_depth);
  const int argc = node.count;
  if (slots->top < argc) slots->top = argc;
  for (int i = 0; i < argc; ++i) {
    const RToken& argument = node.child(i);
    double v;
    // `operand - constant` and `operand + constant`, the commonest arguments
    // of a recursive script, are computed here without a call.
    constexpr RNodeNumber kMinusConstant = NumBinary<OPERATOR_SUBTRACT, SHAPE_CONSTANT_RIGHT>;
    constexpr RNodeNumber kPlusConstant = NumBinary<OPERATOR_ADD, SHAPE_CONSTANT_RIGHT>;
    bool real;
    if (argument.number == kMinusConstant)
      real = NumBinaryInline<OPERATOR_SUBTRACT, SHAPE_CONSTANT_RIGHT>(ctx, argument, v);
    else if (argument.number == kPlusConstant)
      real = NumBinaryInline<OPERATOR_ADD, SHAPE_CONSTANT_RIGHT>(ctx, argument, v);
    else
      real = argument.number && NumberOf(ctx, argument, v);
    if (real) {
      slots->values[i].SetReal(v);
      continue;
    }
    const int status = Eval(ctx, argument, slots->values[i]);
    if (status != STATUS_NORMAL) return status;
  }
  const int index = node.id - kScriptIdBase;
  // The script's code as found by an earlier run of this node, unless a
  // script was put, taken or removed, or a code destroyed, since.
  const CResourceStore<CScript>& store = ScriptStore();
  const std::uint64_t version = store.Version() + CCode::Destroyed();
  const CCode* code = node.call_code;
  if (!code || node.call_version != version) [[unlikely]] {
    const CScript* script = store.Get(index);
    code = script ? script->code.get() : nullptr;
    if (!code || !code->IsCompiled() || code->Kind() != CODE_PROGRAM)
      return CallScriptGeneral(ctx, node, slots->values, out);
    node.call_code = code;
    node.call_version = version;
  }
  ArgumentScope scope(slots, argc);
  ClearCompileErrorIfWritten();
  out.SetReal(0.0);
  if (RunNested(ctx.self, ctx.other, code, out) != STATUS_ERROR) [[likely]]
    return STATUS_NORMAL;
  return ScriptCallFailed(index, out);
}

}  // namespace

bool ExecuteAndReport(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (Execute(self, other, code, result)) return true;
  ReportActionError(CompileErrorMessage(), false);
  ClearCompileError();
  return false;
}

bool Evaluate(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
  if (Execute(self, other, code, result)) return true;
  result.SetString(RString("ERROR"));
  return false;
}

bool RunWithArguments(const CCode* code, CInstance* self, CInstance* other, RValue& result,
                      RValue* args, int argc, CodeRunner run) {
  if (argc < 0) argc = 0;
  if (argc > kMaxFunctionArguments) argc = kMaxFunctionArguments;
  ExecBuffers& buffers = Buffers();
  DepthGuard guard(buffers.call_depth);
  RArgumentSlots* slots = ArgumentsFor(buffers.call_depth);
  // The values of `args` are moved, unless they are the running argument
  // slots, which the caller gets back as they were.
  const bool aliased = args >= g_arguments.begin() && args < g_arguments.end();
  if (args != slots->values) {
    for (int i = 0; i < argc; ++i) {
      if (aliased)
        slots->values[i] = args[i];
      else
        slots->values[i] = std::move(args[i]);
    }
  }
  ArgumentScope scope(slots, argc);
  result.SetReal(0.0);
  return run(self, other, code, result);
}
