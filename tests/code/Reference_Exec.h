// The former tree walker, kept for the differential test of the interpreter.
#pragma once

#include "code/Code_Main.h"
#include "code/Variable_Value.h"

class CInstance;

// Runs code exactly as Execute did before frames of slots: same statuses,
// results and error texts.
bool ReferenceExecute(CInstance* self, CInstance* other, const CCode* code, RValue& result);
