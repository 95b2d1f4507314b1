#include "functions/Function_Families.h"

#include "functions/Function_Variables.h"
#include "run/Variable_Instance.h"

void RegisterBuiltinFunctions() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterDataStructureFunctions();
  RegisterGameFunctions();
  RegisterGraphicsFunctions();
  RegisterInputFunctions();
  RegisterCollisionFunctions();
  RegisterInteractionFunctions();
  RegisterMathFunctions();
  RegisterMiscFunctions();
  RegisterFileFunctions();
  RegisterSystemFunctions();
  RegisterTextFunctions();
  RegisterPathFunctions();
  RegisterMotionFunctions();
  RegisterResourceFunctions();
  RegisterSpriteFunctions();
  RegisterSoundFunctions();
  RegisterActionFunctions();
}

void RegisterBuiltinVariables() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterInstanceVariables();
  RegisterGlobalVariables();
}
