/*
 * Registers the built-in functions and, through a second entry point, the built-in variables. Each
 * entry point has a static flag, so only its first call does any work and later calls leave every
 * identifier as it was. Families register one after another in the listed order. Moving or
 * inserting a call shifts the identifiers of every function registered after it.
 */
#include "functions/Function_Families.h"

#include "functions/Function_Variables.h"
#include "run/Variable_Instance.h"

// Families of their own units (Function_Code.cpp: code from texts and
// variables by name; Function_Dates.cpp; Function_External.cpp: native
// libraries).
void RegisterCodeFunctions();
void RegisterDateFunctions();
void RegisterExternalFunctions();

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
  RegisterMultiplayerFunctions();
  RegisterParticleFunctions();
  RegisterSurfaceFunctions();
  RegisterCodeFunctions();
  RegisterDateFunctions();
  RegisterExternalFunctions();
  RegisterDialogFunctions();
  RegisterSplashFunctions();
  RegisterActionFunctions();
  RegisterD3dFunctions();
}

void RegisterBuiltinVariables() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterInstanceVariables();
  RegisterGlobalVariables();
}
