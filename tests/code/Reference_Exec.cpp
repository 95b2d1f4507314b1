// The tree walker the interpreter had before it ran code through frames of
// slots, kept unchanged as the reference of the differential test: it walks
// the code tree node by node and keeps the locals in a variable list.
#include "Reference_Exec.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/Code_Abort.h"
#include "code/Code_Error.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "code/Code_Phase1.h"
#include "code/Instance_Seam.h"
#include "code/Variable_Class.h"

namespace reference {
namespace {

// One execution of one CCode.
struct RExecContext {
  // The instance the code runs for: self and unspecified targets read its variables, and a with
  // statement replaces it for the body.
  CInstance* self;
  // The instance that other names; a with body sets it to the previous self.
  CInstance* other;
  CVariableList* locals;  // null until the first write to a local
  // The code being run, used to place error messages.
  const CCode* code;
  int depth;  // nesting level of this execution, from 0
};

// Buffers reused from one execution to the next, so that running code does
// not allocate: one local-variable list per execution level and one
// argument array per call level.
struct ExecBuffers {
  // One list per execution level, indexed by RExecContext::depth; a list is cleared, not freed,
  // when its execution ends.
  std::vector<std::unique_ptr<CVariableList>> locals;
  // One array of kMaxFunctionArguments values per call level, indexed by call_depth.
  std::vector<std::unique_ptr<RValue[]>> arguments;
  // ReferenceExecute calls in progress; 0 means none is running, so the next one is outermost.
  int execute_depth = 0;
  // Call invocations in progress across all executions.
  int call_depth = 0;
  // Where the outermost running execution started on the stack.
  const char* stack_base = nullptr;
};

// Stack that nested executions may use below the outermost one: well within
// the main thread's stack, whatever the frame sizes of the build.
constexpr std::ptrdiff_t kStackBudget = 4 << 20;

// A function-local static, built on first use and shared by every execution and call.
ExecBuffers& Buffers() {
  static ExecBuffers buffers;
  return buffers;
}

// Raises a counter for the lifetime of a scope and lowers it on any exit, StepAbort exceptions
// included; copying is deleted so a counter cannot be lowered twice.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

// Grows the pool up to depth on demand. The lists sit behind unique_ptr, so pointers handed out
// stay valid when the vector reallocates.
CVariableList* LocalsFor(int depth) {
  auto& pool = Buffers().locals;
  while (static_cast<int>(pool.size()) <= depth) pool.push_back(std::make_unique<CVariableList>());
  return pool[static_cast<std::size_t>(depth)].get();
}

// Works as LocalsFor does. Keeping each array on the heap matters because evaluating an argument
// can make a nested call that grows the pool while the outer call still holds its args pointer.
RValue* ArgumentsFor(int depth) {
  auto& pool = Buffers().arguments;
  while (static_cast<int>(pool.size()) <= depth)
    pool.push_back(std::make_unique<RValue[]>(kMaxFunctionArguments));
  return pool[static_cast<std::size_t>(depth)].get();
}

// Records message at position in ctx.code and returns STATUS_ERROR, so callers can return it
// directly; kept cold and out of line, off the fast paths.
[[gnu::cold, gnu::noinline]] int Fail(const RExecContext& ctx, int position,
                                      std::string_view message) {
  CompileError(ctx.code, position, message);
  return STATUS_ERROR;
}

// Thrown rather than returned, so it unwinds every nested execution at once; the depth guards and
// LocalsRelease still restore the buffers on the way out.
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
  // For example, 1e308 * 10 is infinite from finite operands and faults, while an operand already
  // infinite or NaN passes its result on. String results and the failures ApplyBinary reports,
  // such as division by 0, never reach this check.
  if (result.kind == VALUE_REAL && !std::isfinite(result.real) && std::isfinite(left) &&
      std::isfinite(right))
    ArithmeticFault();
}

// Declared ahead because evaluation and execution call each other recursively through calls,
// operators and statements.
int Eval(RExecContext& ctx, const RToken& node, RValue& out);
int EvalBinary(RExecContext& ctx, const RToken& node, RValue& out);
int Exec(RExecContext& ctx, const RToken& node, RValue& result);

// The plain value of a variable that exists, without copying it, or null
// (the variable is missing, has no list here, or is built in).
inline const RValue* FindPlain(const RExecContext& ctx, int target, int id) {
  // An unspecified target means a global when the id was declared global, else a variable of self.
  // Only element 0 is looked up, and built-in ids give null for self and other so that callers go
  // through Load instead.
  const CVariableList* list = nullptr;
  switch (target) {
    case TARGET_LOCAL:
      list = ctx.locals;
      break;
    case TARGET_UNSPECIFIED:
      if (IsDeclaredGlobal(id)) {
        list = &GlobalVariables();
        break;
      }
      [[fallthrough]];
    case TARGET_SELF:
      if (id > kMaxBuiltinVariableId) list = g_instances.variables(ctx.self);
      break;
    case TARGET_OTHER:
      if (id > kMaxBuiltinVariableId) list = g_instances.variables(ctx.other);
      break;
    case TARGET_GLOBAL:
      list = &GlobalVariables();
      break;
    default:
      break;
  }
  return list ? list->Find(id, 0) : nullptr;
}

// The value of an expression node: a constant's own value, or an existing
// variable's own slot, without copying; otherwise evaluated into `scratch`.
// The pointer stays valid only until other code runs.
inline const RValue* EvalRef(RExecContext& ctx, const RToken& node, RValue& scratch, int& status) {
  // status is set on every path, so callers check it before using the pointer.
  status = STATUS_NORMAL;
  if (node.kind == NODE_CONSTANT) return &node.value;
  if (node.kind == NODE_VARIABLE_FIXED)
    if (const RValue* v = FindPlain(ctx, node.target, node.id)) return v;
  status = Eval(ctx, node, scratch);
  return &scratch;
}

// Nodes whose evaluation runs no other code and changes nothing: a pointer
// from EvalRef survives their evaluation.
inline bool IsPure(const RToken& node) {
  return node.kind == NODE_CONSTANT || node.kind == NODE_VARIABLE_FIXED;
}

// Target and flattened index of a variable node.
int TargetAndIndex(RExecContext& ctx, const RToken& node, int& target, int& index) {
  // A fixed node carries its target and always means element 0. Otherwise child 0 is the target
  // expression, rounded to int32, and each later child an index from 0 to kArrayDimension - 1,
  // flattened row by row: indices 2 and 5 give 2 * kArrayDimension + 5. Children are evaluated
  // left to right and the first bad one fails.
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
    // Each pointer is read before the next EvalRef, which may overwrite scratch.
    v = EvalRef(ctx, child, scratch, status);
    if (status != STATUS_NORMAL) return status;
    if (v->IsString()) return Fail(ctx, child.position, "Wrong type of array index");
    const std::int64_t k = RealToInt64(v->real);
    if (k < 0) return Fail(ctx, child.position, "Negative array index");
    if (k >= kArrayDimension) return Fail(ctx, child.position, "Array index >= 32000");
    index = index * kArrayDimension + static_cast<int>(k);
  }
  return STATUS_NORMAL;
}

// Only a nonzero index adds the bounds hint, as only then can the variable exist without that
// element.
[[gnu::cold, gnu::noinline]] int UnknownVariable(const RExecContext& ctx, const RToken& node,
                                                 int index) {
  std::string message = "Unknown variable " + VariableNameOf(node.id);
  if (index != 0) message += " or array index out of bounds";
  return Fail(ctx, node.position, message);
}

// Returns false when the variable is missing. No local has been written while ctx.locals is null,
// and noone has no variables; any other target value goes to GetByTarget.
bool Load(RExecContext& ctx, int target, int id, int index, RValue& out) {
  switch (target) {
    case TARGET_LOCAL:
      return ctx.locals && ctx.locals->GetValue(id, index, out);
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

// Returns false where the setter refuses the write or the target is noone. The first local write
// takes this execution's list from the pool.
bool Store(RExecContext& ctx, int target, int id, int index, const RValue& value) {
  switch (target) {
    case TARGET_LOCAL:
      if (!ctx.locals) ctx.locals = LocalsFor(ctx.depth);
      ctx.locals->SetValue(id, index, value);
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
int ReadVariable(RExecContext& ctx, const RToken& node, int target, int index, RValue& out) {
  if (Load(ctx, target, node.id, index, out)) return STATUS_NORMAL;
  if (UninitialisedAsZero()) {
    out.SetReal(0.0);
    return STATUS_NORMAL;
  }
  return UnknownVariable(ctx, node, index);
}

// A script call as it was made before each call had argument slots of its
// own: the caller's slots set aside, the arguments moved in and the other
// slots set to real 0, the script run by this walker, the caller's slots put
// back whatever happens.
bool CallScript(int index, CInstance* self, CInstance* other, RValue* args, int argc,
                RValue& result) {
  // Saves every argument slot on construction and moves them back on destruction, so the caller's
  // slots return after a normal end, a failure or a StepAbort thrown by the script.
  struct Slots {
    RValue saved[kMaxFunctionArguments];
    Slots() {
      for (int i = 0; i < kMaxFunctionArguments; ++i) saved[i] = std::move(g_arguments[i]);
    }
    ~Slots() {
      for (int i = 0; i < kMaxFunctionArguments; ++i) g_arguments[i] = std::move(saved[i]);
    }
  } slots;
  for (int i = 0; i < kMaxFunctionArguments; ++i)
    g_arguments[i] = i < argc ? std::move(args[i]) : RValue();
  // Preset so that a script ending without a result gives 0.
  result.SetReal(0.0);
  if (ReferenceExecute(self, other, Scripts().Get(index)->code.get(), result)) return true;
  // On failure the result becomes the string ERROR and the message gains a prefix naming the
  // script.
  result.SetString(RString("ERROR"));
  PrefixCompileError("In script " + ScriptName(index) + ":\r");
  return false;
}

// Evaluates the arguments left to right into the array for this call level; a call inside an
// argument runs one level deeper and so writes another array. The first failing argument ends the
// call before any function runs.
int Call(RExecContext& ctx, const RToken& node, RValue& out) {
  ExecBuffers& buffers = Buffers();
  DepthGuard guard(buffers.call_depth);
  RValue* args = ArgumentsFor(buffers.call_depth);
  for (int i = 0; i < node.count; ++i) {
    const int status = Eval(ctx, node.child(i), args[i]);
    if (status != STATUS_NORMAL) return status;
  }
  // A call whose function writes nothing (a script that ends without a
  // result) gives real 0.
  out.SetReal(0.0);
  // An id below kExtensionIdBase that names an existing script once kScriptIdBase is taken off
  // runs through CallScript; everything else goes to CallFunction.
  const int script = node.id - kScriptIdBase;
  if (node.id < kExtensionIdBase && ScriptExists(script))
    return CallScript(script, ctx.self, ctx.other, args, node.count, out) ? STATUS_NORMAL
                                                                          : STATUS_ERROR;
  if (!CallFunction(node.id, ctx.self, ctx.other, args, node.count, out)) return STATUS_ERROR;
  return STATUS_NORMAL;
}

// The operator of a compound assignment.
int CompoundOperator(int assignment) {
  // Any value not listed maps to bitwise xor, so only compound assignment tokens may be passed.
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

// Order: the target and indices, then the right side, then, for a compound form, the current
// value, so a right side that changes the variable is seen. A missing current value reads as 0 or
// fails as in ReadVariable. The final value is left in result as well as stored.
int Assign(RExecContext& ctx, const RToken& node, RValue& result) {
  const RToken& variable = node.child(0);
  const RToken& expression = node.child(1);
  int target, index;
  int status = TargetAndIndex(ctx, variable, target, index);
  if (status != STATUS_NORMAL) return status;
  status = Eval(ctx, expression, result);
  if (status != STATUS_NORMAL) return status;
  if (node.id != TOKEN_ASSIGN) {
    RValue current;
    // FindPlain only looks up element 0, so indexed variables are read through ReadVariable.
    const RValue* slot = index == 0 ? FindPlain(ctx, target, variable.id) : nullptr;
    if (!slot) {
      status = ReadVariable(ctx, variable, target, index, current);
      if (status != STATUS_NORMAL) return status;
      slot = &current;
    }
    const int op = CompoundOperator(node.id);
    // Kept before the operator runs, since result and current are overwritten and CheckFinite
    // needs the operands.
    const double left = slot->real, right = result.real;
    const char* message;
    // When both are real, a fresh value takes the left number, since a default RValue is real.
    // Only the number is copied back to result, whose kind is already real.
    if (slot->kind == VALUE_REAL && result.kind == VALUE_REAL) {
      RValue value;
      value.real = left;
      message = ApplyBinary(op, value, result);
      if (!message) result.real = value.real;
    } else {
      // Copied only when slot points into a variable list, so the operator works on the copy and
      // never on the stored variable.
      if (slot != &current) current = *slot;
      message = ApplyBinary(op, current, result);
      if (!message) result = std::move(current);
    }
    if (message) return Fail(ctx, expression.position, message);
    if (IsArithmetic(op)) CheckFinite(result, left, right);
  }
  // The store comes after the value is complete, so a failing operator or fault leaves the
  // variable unchanged.
  if (!Store(ctx, target, variable.id, index, result))
    return Fail(ctx, node.position, "Cannot assign to the variable");
  return STATUS_NORMAL;
}

// Both operands are always evaluated, left first; the result replaces the
// left value.
int EvalBinary(RExecContext& ctx, const RToken& node, RValue& out) {
  const RToken& left_node = node.child(0);
  const RToken& right_node = node.child(1);
  RValue scratch;
  int status;
  const RValue* left;
  // A pure right operand runs nothing, so left may point into the variable itself. Otherwise the
  // right side could run code that changes that variable, so left is first copied into out.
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
  // For two reals, l is taken before out is written, as left may point into out.
  if (left->kind == VALUE_REAL && right->kind == VALUE_REAL) {
    RValue value;
    value.real = l;
    message = ApplyBinary(node.id, value, *right);
    if (!message) out.SetReal(value.real);
  } else {
    // A string result is built in out; the copy is needed only when left still points elsewhere.
    if (left != &out) out = *left;
    message = ApplyBinary(node.id, out, *right);
  }
  // Operator errors, such as a division by 0, are placed at the right operand.
  if (message) return Fail(ctx, right_node.position, message);
  if (IsArithmetic(node.id)) CheckFinite(out, l, r);
  return STATUS_NORMAL;
}

int Eval(RExecContext& ctx, const RToken& node, RValue& out) {
  switch (node.kind) {
    case NODE_CONSTANT:
      out = node.value;
      return STATUS_NORMAL;
    case NODE_VARIABLE_FIXED:
      if (const RValue* v = FindPlain(ctx, node.target, node.id)) {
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
      return EvalBinary(ctx, node, out);
    case NODE_CALL:
      return Call(ctx, node, out);
    // The operand is evaluated into out and the operator applied in place; its errors are placed
    // at the operand.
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
inline int Condition(RExecContext& ctx, const RToken& statement, const RToken& node,
                     const char* message, double& value) {
  // The failure is placed at the statement, not at the condition.
  RValue scratch;
  int status;
  const RValue* v = EvalRef(ctx, node, scratch, status);
  if (status != STATUS_NORMAL) return status;
  if (v->IsString()) return Fail(ctx, statement.position, message);
  value = v->real;
  return STATUS_NORMAL;
}

// The condition is tested with RealIsTrue before each pass. A normal or continue status goes round
// again, break ends the loop normally, and exit or error leaves with that status.
int ExecWhile(RExecContext& ctx, const RToken& node, RValue& result) {
  for (;;) {
    double condition = 0;
    int status = Condition(ctx, node, node.child(0), "Boolean expression expected", condition);
    if (status != STATUS_NORMAL) return status;
    if (!RealIsTrue(condition)) return STATUS_NORMAL;
    status = Exec(ctx, node.child(1), result);
    if (status == STATUS_NORMAL || status == STATUS_CONTINUE) continue;
    return status == STATUS_BREAK ? STATUS_NORMAL : status;
  }
}

// The body runs first, and the loop ends when the condition is true, so it repeats until rather
// than while.
int ExecDo(RExecContext& ctx, const RToken& node, RValue& result) {
  for (;;) {
    int status = Exec(ctx, node.child(0), result);
    if (status == STATUS_BREAK) return STATUS_NORMAL;
    if (status != STATUS_NORMAL && status != STATUS_CONTINUE) return status;
    double condition = 0;
    status = Condition(ctx, node, node.child(1), "Boolean expression expected", condition);
    if (status != STATUS_NORMAL) return status;
    if (RealIsTrue(condition)) return STATUS_NORMAL;
  }
}

// Children: 0 the initialiser, 1 the condition, 2 the step, 3 the body. The initialiser and step
// write to scratch, so only the body's values reach result, and continue still runs the step.
int ExecFor(RExecContext& ctx, const RToken& node, RValue& result) {
  RValue scratch;
  int status = Exec(ctx, node.child(0), scratch);
  if (status != STATUS_NORMAL) return status;
  for (;;) {
    double condition = 0;
    status = Condition(ctx, node, node.child(1), "Expression expected", condition);
    if (status != STATUS_NORMAL) return status;
    if (!RealIsTrue(condition)) return STATUS_NORMAL;
    status = Exec(ctx, node.child(3), result);
    if (status == STATUS_BREAK) return STATUS_NORMAL;
    if (status != STATUS_NORMAL && status != STATUS_CONTINUE) return status;
    status = Exec(ctx, node.child(2), scratch);
    if (status != STATUS_NORMAL) return status;
  }
}

// The count is evaluated once and rounded half to even: 2.5 runs the body twice, and a negative
// count or NaN, which becomes INT64_MIN, runs it not at all.
int ExecRepeat(RExecContext& ctx, const RToken& node, RValue& result) {
  RValue scratch;
  int status;
  const RValue* count = EvalRef(ctx, node.child(0), scratch, status);
  if (status != STATUS_NORMAL) return status;
  if (count->IsString()) return Fail(ctx, node.position, "Repeat count must be a number");
  const std::int64_t n = RealToInt64(count->real);
  for (std::int64_t i = 0; i < n; ++i) {
    status = Exec(ctx, node.child(1), result);
    if (status == STATUS_NORMAL || status == STATUS_CONTINUE) continue;
    return status == STATUS_BREAK ? STATUS_NORMAL : status;
  }
  return STATUS_NORMAL;
}

// Runs a with body for one instance: self becomes the instance and other the
// previous self, both restored afterwards.
int WithBody(RExecContext& ctx, const RToken& body, CInstance* inst, RValue& result) {
  CInstance* const self = ctx.self;
  CInstance* const other = ctx.other;
  ctx.other = self;
  ctx.self = inst;
  const int status = Exec(ctx, body, result);
  ctx.self = self;
  ctx.other = other;
  return status;
}

// Iterating forms: continue goes on, break ends the statement normally.
template <class CountFn, class AtFn>
int WithEach(RExecContext& ctx, const RToken& body, RValue& result, CountFn count, AtFn at) {
  // The count is taken once, so instances added by the body are not visited; it is read again each
  // pass so that a shrinking list stops the loop.
  const int n = count();
  for (int i = 0; i < n; ++i) {
    if (i >= count()) break;  // the list shrank under the body
    CInstance* inst = at(i);
    // Missing and destroyed instances are skipped.
    if (!inst || g_instances.destroyed(inst)) continue;
    const int status = WithBody(ctx, body, inst, result);
    if (status == STATUS_NORMAL || status == STATUS_CONTINUE) continue;
    return status == STATUS_BREAK ? STATUS_NORMAL : status;
  }
  return STATUS_NORMAL;
}

// Single-instance forms pass the body's status on, continue becoming normal.
int WithOne(RExecContext& ctx, const RToken& body, CInstance* inst, RValue& result) {
  // break is passed on unchanged, so it ends the loop around the with statement.
  const int status = WithBody(ctx, body, inst, result);
  return status == STATUS_CONTINUE ? STATUS_NORMAL : status;
}

// The target is rounded to int32 and the special targets come first. Any other negative value
// matches nothing, values below kFirstInstanceId walk that object's family, and larger values name
// one instance, with nothing run when it is missing or destroyed.
int ExecWith(RExecContext& ctx, const RToken& node, RValue& result) {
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

// Kinds must match, so case 1 never matches the string "1"; reals compare exactly.
bool SameValue(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  if (a.IsString()) return a.str.view() == b.str.view();
  return a.real == b.real;
}

// The switch value is evaluated once. Labels are evaluated in order only until one matches, so a
// default standing before a matching case wins and later labels are never evaluated.
int ExecSwitch(RExecContext& ctx, const RToken& node, RValue& result) {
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
  // Statements run from the chosen label to the end, skipping later labels, so cases fall through.
  // break ends the switch normally; continue and the other statuses pass to the enclosing
  // statement.
  for (int i = start + 1; i < node.count; ++i) {
    const RToken& statement = node.child(i);
    if (statement.kind == NODE_CASE || statement.kind == NODE_DEFAULT) continue;
    status = Exec(ctx, statement, result);
    if (status == STATUS_BREAK) return STATUS_NORMAL;
    if (status != STATUS_NORMAL) return status;
  }
  return STATUS_NORMAL;
}

int Exec(RExecContext& ctx, const RToken& node, RValue& result) {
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
      return ExecFor(ctx, node, result);
    case NODE_REPEAT:
      return ExecRepeat(ctx, node, result);
    case NODE_EXIT:
      return STATUS_EXIT;
    case NODE_BREAK:
      return STATUS_BREAK;
    case NODE_CONTINUE:
      return STATUS_CONTINUE;
    case NODE_RETURN: {
      // return leaves its value in result and stops the code with STATUS_EXIT.
      const int status = Eval(ctx, node.child(0), result);
      return status != STATUS_NORMAL ? status : STATUS_EXIT;
    }
    case NODE_WITH:
      return ExecWith(ctx, node, result);
    case NODE_SWITCH:
      return ExecSwitch(ctx, node, result);
    case NODE_CASE:
      return Fail(ctx, node.position, "Case statement only allowed inside switch statement.");
    case NODE_DEFAULT:
      return Fail(ctx, node.position, "Default statement only allowed inside switch statement.");
    case NODE_VAR:
      // Locals come into being on their first write, so a declaration does nothing here.
      return STATUS_NORMAL;
    case NODE_GLOBALVAR:
      // Each name is declared global when the statement runs, so later unspecified accesses to it
      // use the globals.
      for (int i = 0; i < node.count; ++i) DeclareGlobal(node.child(i).id);
      return STATUS_NORMAL;
    default:
      return Fail(ctx, node.position, "Statement expected.");
  }
}

}  // namespace
}  // namespace reference

using namespace reference;

// Clears the last error, then runs code for self and other, returning false only when it ends with
// STATUS_ERROR; exit, break and continue at the top still count as success. Constant expressions
// return their constant without needing instances.
bool ReferenceExecute(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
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
  ExecBuffers& buffers = Buffers();
  // The frame address of the outermost execution is recorded. Nested ones measure how far below it
  // they are and throw StepAbort at kMaxExecuteDepth levels or beyond kStackBudget bytes.
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  if (buffers.execute_depth == 0) {
    buffers.stack_base = here;
  } else if (buffers.execute_depth >= kMaxExecuteDepth ||
             buffers.stack_base - here > kStackBudget) {
    throw StepAbort("code nested too deeply");
  }
  DepthGuard guard(buffers.execute_depth);
  // depth is the level before the guard raised it, so the outermost execution uses list 0.
  RExecContext ctx{self, other, nullptr, code, buffers.execute_depth - 1};
  // The locals live for this execution only; their list is kept for reuse.
  struct LocalsRelease {
    RExecContext& ctx;
    ~LocalsRelease() {
      if (ctx.locals) ctx.locals->Clear();
    }
  } release{ctx};
  const RToken& root = *code->Root();
  int status;
  // Expression code is evaluated; a program must be empty or a block.
  if (code->IsExpression())
    status = Eval(ctx, root, result);
  else if (root.kind == NODE_EMPTY_PROGRAM)
    status = STATUS_NORMAL;
  else if (root.kind == NODE_BLOCK)
    status = Exec(ctx, root, result);
  else
    status = Fail(ctx, root.position, "This is not a program.");
  return status != STATUS_ERROR;
}
