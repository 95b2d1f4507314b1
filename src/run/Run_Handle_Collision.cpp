#include "run/Run_Handle_Collision.h"

#include <cmath>

#include "code/Code_Operator.h"
#include "data/Sprite_Main.h"
#include "run/Instance_Class.h"

namespace {

int Rnd(double v) { return static_cast<int>(RealToInt64(v)); }

// The instance's collision sprite (its mask, else its sprite) when it exists
// and has images; null otherwise.
const CSprite* CollisionSprite(const CInstance& inst) {
  const CSprite* sprite = GetSprite(inst.mask_index >= 0 ? inst.mask_index : inst.sprite_index);
  return sprite && sprite->ImageCount() > 0 ? sprite : nullptr;
}

RPlacement Placement(const CInstance& inst) {
  return RPlacement{Rnd(inst.x), Rnd(inst.y), inst.image_xscale, inst.image_yscale, inst.image_angle};
}

}  // namespace

bool CollidesPoint(const CInstance* inst, bool precise, double px, double py) {
  if (!inst || inst->destroyed) return false;
  if (!(inst->bbox_left <= px && px < inst->bbox_right + 1.0)) return false;
  if (!(inst->bbox_top <= py && py < inst->bbox_bottom + 1.0)) return false;
  if (!precise || !inst->precise) return true;
  const CSprite* sprite = CollisionSprite(*inst);
  if (!sprite) return false;
  return PointInMask(*sprite, RealToInt32(std::floor(inst->image_index)), Rnd(px), Rnd(py),
                     Placement(*inst));
}
