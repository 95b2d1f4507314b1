#include "run/Run_Handle_Collision.h"

#include "run/Instance_Class.h"

bool CollidesPoint(const CInstance* inst, bool precise, double px, double py) {
  if (!inst || inst->destroyed) return false;
  if (!(inst->bbox_left <= px && px < inst->bbox_right + 1.0)) return false;
  if (!(inst->bbox_top <= py && py < inst->bbox_bottom + 1.0)) return false;
  (void)precise;
  return true;
}
