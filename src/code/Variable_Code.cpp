// The built-in variables whose state lives in the game-code layer: the
// script argument slots, the running event and action, the error state and
// secure mode.
#include "code/Variable_Code.h"

#include <string>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"

namespace {

// One getter is made per slot from N, and the array index is ignored, so argument3 reads slot 3
// whatever index is given.
template <int N>
bool GetArgument(CInstance*, int, RValue& out) {
  out = g_arguments[N];
  return true;
}

template <int N>
bool SetArgument(CInstance*, int, const RValue& value) {
  g_arguments.Set(N, value);
  return true;
}

// `argument` is an array over the sixteen slots; an index outside them means
// slot 0.
int SlotOf(int index) { return index >= 0 && index < kMaxFunctionArguments ? index : 0; }

// argument[2] reads slot 2, while argument[40] or argument[1,0] (flattened to 32000) read slot 0
// through SlotOf.
bool GetArgumentArray(CInstance*, int index, RValue& out) {
  out = g_arguments[SlotOf(index)];
  return true;
}

bool SetArgumentArray(CInstance*, int index, const RValue& value) {
  g_arguments.Set(SlotOf(index), value);
  return true;
}

// The flag is handed out as real 1 or 0.
bool GetArgumentRelative(CInstance*, int, RValue& out) {
  out.SetReal(g_argument_relative ? 1 : 0);
  return true;
}

// One getter is made per RErrorContext field, chosen by pointer to member; the field is handed out
// as a real.
template <int RErrorContext::*Field>
bool GetContext(CInstance*, int, RValue& out) {
  out.SetReal(g_error_context.*Field);
  return true;
}

bool GetSecureMode(CInstance*, int, RValue& out) {
  out.SetReal(SecureMode() ? 1 : 0);
  return true;
}

bool GetErrorOccurred(CInstance*, int, RValue& out) {
  out.SetReal(ErrorOccurred() ? 1 : 0);
  return true;
}

bool SetErrorOccurredVariable(CInstance*, int, const RValue& value) {
  // A string value carries real 0, so it clears the flag; likewise 0.4 clears it, while 0.5 sets
  // it.
  SetErrorOccurred(value.real >= 0.5);
  return true;
}

bool GetErrorLast(CInstance*, int, RValue& out) {
  out.SetString(ErrorLast());
  return true;
}

bool SetErrorLastVariable(CInstance*, int, const RValue& value) {
  // A real value carries an empty string, so assigning a number empties the last error text.
  SetErrorLast(value.str);
  return true;
}

// The comma fold registers argument0, argument1 and so on in ascending order, which gives them
// consecutive registry positions.
template <int... N>
void RegisterArgumentSlots(std::integer_sequence<int, N...>) {
  (RegisterBuiltinVariable("argument" + std::to_string(N), &GetArgument<N>, &SetArgument<N>, true),
   ...);
}

}  // namespace

// The order of these calls fixes the registry positions, and so the identifiers:
// argument_relative, then argument, then the numbered slots.
void RegisterArgumentVariables() {
  RegisterBuiltinVariable("argument_relative", &GetArgumentRelative, nullptr, false);
  RegisterBuiltinVariable("argument", &GetArgumentArray, &SetArgumentArray, true);
  RegisterArgumentSlots(std::make_integer_sequence<int, kMaxFunctionArguments>{});
}

// Read-only entries pass a null setter and writable false, so SetInstanceVariable refuses them.
void RegisterCodeStateVariables() {
  RegisterBuiltinVariable("event_type", &GetContext<&RErrorContext::event_type>, nullptr, false);
  RegisterBuiltinVariable("event_number", &GetContext<&RErrorContext::event_number>, nullptr,
                          false);
  RegisterBuiltinVariable("event_object", &GetContext<&RErrorContext::object>, nullptr, false);
  RegisterBuiltinVariable("event_action", &GetContext<&RErrorContext::action>, nullptr, false);
  RegisterBuiltinVariable("secure_mode", &GetSecureMode, nullptr, false);
  RegisterBuiltinVariable("error_occurred", &GetErrorOccurred, &SetErrorOccurredVariable, true);
  RegisterBuiltinVariable("error_last", &GetErrorLast, &SetErrorLastVariable, true);
}
