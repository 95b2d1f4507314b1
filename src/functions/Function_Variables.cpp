// The registry of built-in variables filled in its fixed order from one
// place: the instance variables first, then the global ones. An entry's
// position is the variable's identifier.
#include "code/Variable_BuiltIn.h"
#include "code/Variable_Code.h"
#include "run/Variable_Instance.h"

ENCORE_REGISTER_VARIABLES(All) {
  RegisterInstanceVariables();
  RegisterArgumentVariables();
  RegisterErrorContextVariables();
}
