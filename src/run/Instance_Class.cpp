/*
 * Keeps an instance's derived values in step with the fields that change them. Changing the
 * sprite, mask, scale, angle or position recomputes the bounding box. Changing speed, direction or
 * a speed component recomputes the other form of the motion, with values within 0.0001 of an
 * integer snapped to it. StartPath places the instance and records the path origin. AdvancePath,
 * called once per step, moves it along the rotated, scaled path and applies the end action.
 */
#include "run/Instance_Class.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "code/Code_Operator.h"
#include "data/Path_Class.h"
#include "run/Run_Resources.h"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kSnap = 0.0001;

// A value within 0.0001 of an integer becomes that integer.
double Snap(double v) {
  // 2.99995 becomes 3 and 2.9998 stays. cos(90 degrees) * 5, about 3e-16, becomes 0.
  double r = std::nearbyint(v);
  return std::fabs(v - r) < kSnap ? r : v;
}

// Maps into [0, 360): -90 gives 270 and 720 gives 0.
double ReduceAngle(double d) { return d - 360.0 * std::floor(d / 360.0); }

}  // namespace

CInstance::CInstance(int id_, int object, double x_, double y_)
    : id(id_), locals(std::make_unique<CVariableList>()) {
  // SetObject computes a box before x and y are assigned, so the box is computed again below at
  // the given point.
  SetObject(object);
  x = xstart = xprevious = x_;
  y = ystart = yprevious = y_;
  ComputeBoundingBox();
}

CInstance::~CInstance() = default;

void CInstance::SetObject(int index) {
  object_index = index;
  RObjectDefaults defaults;
  // When the object has no defaults, the current fields are kept; the box is recomputed either
  // way.
  if (g_resources.object_defaults(index, defaults)) {
    SetSpriteIndex(defaults.sprite_index);
    mask_index = defaults.mask_index;
    depth = defaults.depth;
    solid = defaults.solid;
    visible = defaults.visible;
    persistent = defaults.persistent;
  }
  ComputeBoundingBox();
}

void CInstance::SetSpriteIndex(int index) {
  sprite_index = index;
  RSpriteShape shape;
  int images = g_resources.sprite_shape(index, shape) ? shape.images : 0;
  // An image_index of 4.7 with 4 images floors to 4 and resets to 0. With no sprite, images is 0
  // and any non-negative index resets.
  if (std::floor(image_index) >= images) image_index = 0;
  ComputeBoundingBox();
}

int CInstance::ImageNumber() const {
  RSpriteShape shape;
  return g_resources.sprite_shape(sprite_index, shape) ? shape.images : 0;
}

int CInstance::CurrentImage() const { return RealToInt32(std::floor(image_index)); }

void CInstance::SetMaskIndex(int index) {
  mask_index = index;
  ComputeBoundingBox();
}

void CInstance::SetImageXscale(double v) {
  // An equal value returns early, leaving the box and g_box_generation untouched; the other
  // setters below do the same.
  if (v == image_xscale) return;
  image_xscale = v;
  ComputeBoundingBox();
}

void CInstance::SetImageYscale(double v) {
  if (v == image_yscale) return;
  image_yscale = v;
  ComputeBoundingBox();
}

void CInstance::SetImageAngle(double v) {
  if (v == image_angle) return;
  image_angle = v;
  ComputeBoundingBox();
}

void CInstance::SetPosition(double nx, double ny) {
  if (nx == x && ny == y) return;
  x = nx;
  y = ny;
  ComputeBoundingBox();
}

void CInstance::SetHspeed(double v) {
  if (v == hspeed) return;
  hspeed = v;
  // Direction and speed are derived from the new components, while SetSpeed and SetDirection work
  // the other way.
  UpdateDirectionAndSpeed();
}

void CInstance::SetVspeed(double v) {
  if (v == vspeed) return;
  vspeed = v;
  UpdateDirectionAndSpeed();
}

void CInstance::SetSpeed(double v) {
  if (v == speed) return;
  speed = v;
  UpdateComponents();
}

void CInstance::SetDirection(double v) {
  // The raw value is compared before it is reduced. So 450 with direction 90 still runs
  // UpdateComponents and stores 90.
  if (v == direction) return;
  direction = ReduceAngle(v);
  UpdateComponents();
}

void CInstance::SetPathPosition(double v) { path_position = std::clamp(v, 0.0, 1.0); }

void CInstance::SetPathPositionPrevious(double v) {
  path_positionprevious = std::clamp(v, 0.0, 1.0);
}

void CInstance::RestorePrevious() {
  // Only position and path position go back; speeds and direction keep their current values.
  SetPosition(xprevious, yprevious);
  SetPathPosition(path_positionprevious);
}

void CInstance::CopyInstanceState(const CInstance& from) {
  if (&from == this) return;
  // The box fields, and the id, are copied as they are rather than recomputed, so the generation
  // is bumped here by hand.
  ++g_box_generation;
  id = from.id;
  sprite_index = from.sprite_index;
  image_index = from.image_index;
  image_speed = from.image_speed;
  image_xscale = from.image_xscale;
  image_yscale = from.image_yscale;
  image_angle = from.image_angle;
  image_alpha = from.image_alpha;
  image_blend = from.image_blend;
  mask_index = from.mask_index;
  depth = from.depth;
  precise = from.precise;
  x = from.x;
  y = from.y;
  xstart = from.xstart;
  ystart = from.ystart;
  xprevious = from.xprevious;
  yprevious = from.yprevious;
  direction = from.direction;
  speed = from.speed;
  friction = from.friction;
  gravity_direction = from.gravity_direction;
  gravity = from.gravity;
  hspeed = from.hspeed;
  vspeed = from.vspeed;
  bbox_left = from.bbox_left;
  bbox_top = from.bbox_top;
  bbox_right = from.bbox_right;
  bbox_bottom = from.bbox_bottom;
  visible = from.visible;
  solid = from.solid;
  persistent = from.persistent;
  object_index = from.object_index;
  std::copy(std::begin(from.alarm), std::end(from.alarm), std::begin(alarm));
  locals->Assign(*from.locals);
  destroyed = from.destroyed;
  deactivated = from.deactivated;
  path_index = from.path_index;
  path_position = from.path_position;
  path_positionprevious = from.path_positionprevious;
  path_speed = from.path_speed;
  path_scale = from.path_scale;
  path_orientation = from.path_orientation;
  path_endaction = from.path_endaction;
  path_xorigin = from.path_xorigin;
  path_yorigin = from.path_yorigin;
  timeline_index = from.timeline_index;
  timeline_position = from.timeline_position;
  timeline_speed = from.timeline_speed;
  creation_code = from.creation_code;
}

void CInstance::ComputeBoundingBox() {
  ++g_box_generation;
  RSpriteShape shape;
  // A mask of 0 or more replaces the sprite for the box.
  int sprite = mask_index >= 0 ? mask_index : sprite_index;
  if (!g_resources.sprite_shape(sprite, shape)) {
    bbox_left = bbox_top = bbox_right = bbox_bottom = kNoBox;
    precise = false;
    return;
  }
  const double xs = image_xscale, ys = image_yscale;
  const double ox = shape.xorigin, oy = shape.yorigin;
  if (image_angle == 0) {
    // For a shape spanning 0..31 by 0..15 with origin (16, 8) at (100, 50) and scale 1, the box is
    // left 84, right 115, top 42, bottom 57.
    bbox_left = RealToInt32((shape.left - ox) * xs + x);
    bbox_right = RealToInt32(x + xs * (shape.right - ox + 1) - 1);
    // With xscale -1 the same shape gives left 116 and right 83, which the swap turns into
    // 83..116.
    if (bbox_right < bbox_left) std::swap(bbox_left, bbox_right);
    bbox_top = RealToInt32(y + ys * (shape.top - oy));
    bbox_bottom = RealToInt32(y + ys * (shape.bottom - oy + 1) - 1);
    if (bbox_bottom < bbox_top) std::swap(bbox_top, bbox_bottom);
  } else {
    const double a = image_angle * kRadiansPerDegree;
    const double c = std::cos(a), s = std::sin(a);
    // ua..ub and wa..wb are the scaled extents around the origin. With a negative scale ua can
    // exceed ub, which the min and max below absorb.
    const double ua = (std::min(shape.left, shape.right) - ox) * xs;
    const double ub = (std::max(shape.left, shape.right) - ox + 1) * xs - 1;
    const double wa = (std::min(shape.top, shape.bottom) - oy) * ys;
    const double wb = (std::max(shape.top, shape.bottom) - oy + 1) * ys - 1;
    // Each rotated coordinate is a sum of one term in u and one in w, so adding their separate
    // minima or maxima gives the rotated rectangle's extreme. At 90 degrees the shape above gives
    // left 92, right 107, top 35, bottom 66.
    bbox_left = RealToInt32(std::min(c * ua, c * ub) + x + std::min(s * wa, s * wb));
    bbox_right = RealToInt32(std::max(c * ua, c * ub) + x + std::max(s * wa, s * wb));
    bbox_top = RealToInt32(std::min(c * wa, c * wb) + y - std::max(s * ua, s * ub));
    bbox_bottom = RealToInt32(std::max(c * wa, c * wb) + y - std::min(s * ua, s * ub));
  }
  precise = shape.precise;
}

double DirectionOfMotion(double h, double v) {
  double d;
  if (h == 0) {
    // y grows downward, so straight down is 270 and straight up is 90. No motion at all gives 0.
    d = v > 0 ? 270 : (v < 0 ? 90 : 0);
  } else {
    double a = std::atan2(v, h) * 180.0 / std::numbers::pi;
    // The atan2 angle is turned around for y down. h 1, v 1 gives a 45 and direction 315; h 1, v
    // -1 gives 45; h -1, v 0 gives 180.
    d = a > 0 ? 360 - a : -a;
  }
  // Snapping comes before reducing, so 359.99995 becomes 360 and then 0.
  return ReduceAngle(Snap(d));
}

void CInstance::UpdateDirectionAndSpeed() {
  const double h = hspeed, v = vspeed;
  direction = DirectionOfMotion(h, v);
  // Never negative: h 3 and v 4 give speed 5.
  speed = Snap(std::sqrt(h * h + v * v));
}

void CInstance::UpdateComponents() {
  const double d = direction * kRadiansPerDegree;
  // Direction 90 with speed 5 gives hspeed 0 after snapping and vspeed -5.
  hspeed = Snap(std::cos(d) * speed);
  vspeed = Snap(-std::sin(d) * speed);
}

void CInstance::AddMotion(double s, double d) {
  const double r = d * kRadiansPerDegree;
  // The components themselves are not snapped here; only the derived direction and speed are.
  hspeed += s * std::cos(r);
  vspeed -= s * std::sin(r);
  UpdateDirectionAndSpeed();
}

void CInstance::ApplyFrictionAndGravity() {
  if (friction != 0) {
    const double s = speed;
    // Friction moves speed toward zero and stops there: speed 0.3 with friction 0.5 gives 0, and
    // speed -2 gives -1.5. A zero speed is left alone, and a negative friction makes the speed
    // grow.
    const double n = s > 0 ? s - friction : s + friction;
    if ((s > 0 && n < 0) || (s < 0 && n > 0))
      SetSpeed(0);
    else if (s != 0)
      SetSpeed(n);
  }
  // Gravity comes after friction, as a push of `gravity` in gravity_direction.
  if (gravity != 0) AddMotion(gravity, gravity_direction);
}

void CInstance::StartPath(int path, bool relative, double speed, int end_action, double scale,
                          double orientation) {
  path_index = path;
  // A negative path stops following and leaves the other path fields as they are.
  if (path < 0) return;
  const CPath* p = GetPath(path);
  if (!p || !(p->Length() > 0)) {
    path_index = -1;
    return;
  }
  path_speed = speed;
  // A negative speed runs the path backward from its end.
  const double start = speed < 0 ? 1 : 0;
  path_position = path_positionprevious = start;
  path_scale = scale;
  // When the scale is negative, the path ends only after speed and position have already been
  // stored.
  if (scale < 0) {
    path_index = -1;
    return;
  }
  path_orientation = orientation;
  path_endaction = end_action;
  // An absolute path first moves the instance to the path's start point. Either way the origin is
  // where the instance now stands, and AdvancePath adds the path's offset from its start to it.
  if (!relative) {
    const RPathPoint at = p->PositionAt(start);
    SetPosition(at.x, at.y);
  }
  path_xorigin = x;
  path_yorigin = y;
}

bool CInstance::AdvancePath() {
  const CPath* p = path_index >= 0 ? GetPath(path_index) : nullptr;
  // No usable path, or a speed of 0, returns false without moving.
  if (!p || !(p->Length() > 0) || path_speed == 0) return false;
  const double length = p->Length();
  const double o = path_orientation * kRadiansPerDegree;
  const double k = path_scale;
  const double c = std::cos(o), s = std::sin(o);
  // path_speed 4, point speed 100, scale 1 and length 200 advance the position by 4 * (100 / 100)
  // / 200 = 0.02 per step.
  double pos =
      path_position + path_speed * (p->PositionAt(path_position).speed / (k * 100)) / length;
  bool ended = false;
  if (pos >= 1 || pos <= 0) {
    ended = true;
    switch (path_endaction) {
      case 1:
        // Restart wraps by one: 1.02 becomes 0.02 and -0.01 becomes 0.99.
        pos = pos >= 0 ? pos - 1 : pos + 1;
        break;
      case 2: {
        const RPathPoint end = p->PositionAt(1), begin = p->PositionAt(0);
        const double dx = end.x - begin.x, dy = end.y - begin.y;
        const double sign = pos >= 0 ? 1 : -1;
        // Continue shifts the origin by the rotated, scaled offset from the path's start to its
        // end, so the next lap starts where this one ended.
        path_xorigin += sign * (c * dx + s * dy) * k;
        path_yorigin += sign * (c * dy - s * dx) * k;
        pos = pos >= 0 ? pos - 1 : pos + 1;
        break;
      }
      case 3:
        if (pos >= 0) {
          // Reverse reflects the position and flips the speed's sign. 1.02 becomes 0.98 going
          // backward, and -0.02 becomes 0.02 going forward.
          pos = 2 - pos;
          path_speed = -std::abs(path_speed);
        } else {
          pos = -pos;
          path_speed = std::abs(path_speed);
        }
        break;
      default:
        // Any other action stops: position 1, no path, and the instance is not moved this step.
        path_position = 1;
        path_index = -1;
        return true;
    }
  }
  // std::clamp passes a NaN through, so a NaN is replaced by 0 first.
  SetPathPosition(std::isnan(pos) ? 0 : pos);
  const RPathPoint at = p->PositionAt(path_position), begin = p->PositionAt(0);
  const double dx = at.x - begin.x, dy = at.y - begin.y;
  // The same rotation as the box: the offset from the path start is turned by path_orientation,
  // scaled, and added to the origin.
  const double tx = (c * dx + s * dy) * k + path_xorigin;
  const double ty = (c * dy - s * dx) * k + path_yorigin;
  // Setting the components to the displacement gives direction the heading of the move.
  // SetSpeed(0) then zeroes speed and the components, so ordinary motion cannot move the instance
  // a second time, and SetPosition places it.
  SetHspeed(tx - x);
  SetVspeed(ty - y);
  SetSpeed(0);
  SetPosition(tx, ty);
  // True whenever an end was reached this step, including restart, continue and reverse.
  return ended;
}
