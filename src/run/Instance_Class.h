// CInstance: one live copy of an object in a room. Its fields are named after
// the built-in variables that expose them. Fields that other fields depend on
// (position, motion, sprite, scale, angle, mask) are changed through the
// setters below so that the bounding box and the coupled motion values stay
// consistent; the rest may be written directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "code/Variable_Class.h"

inline constexpr int kAlarmCount = 12;
// Box edge value of an instance without a collision shape.
inline constexpr int kNoBox = -100000;
// Advances whenever an instance's box or a room's object lists change, so
// that an index of boxes stays usable for as long as it stands still.
inline std::uint64_t g_box_generation = 0;

// The direction (degrees, 0..360, y down) of a motion of hspeed h and
// vspeed v, as the instance's direction follows its speeds: 270 or 90 for a
// vertical motion, 0 without motion.
double DirectionOfMotion(double h, double v);

class CInstance {
 public:
  // Construction: the object's defaults first (SetObject), then the position,
  // every other field at its initial value and a new, empty variable list.
  CInstance(int id, int object_index, double x, double y);
  ~CInstance();
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  int id = 0;
  int sprite_index = -1;
  double image_index = 0;
  double image_speed = 1;
  double image_xscale = 1;
  double image_yscale = 1;
  double image_angle = 0;
  double image_alpha = 1;
  int image_blend = 16777215;
  int mask_index = -1;
  double depth = 0;
  bool precise = false;
  double x = 0, y = 0;
  double xstart = 0, ystart = 0;
  double xprevious = 0, yprevious = 0;
  double direction = 0;
  double speed = 0;
  double friction = 0;
  double gravity_direction = 270;
  double gravity = 0;
  double hspeed = 0, vspeed = 0;
  int bbox_left = kNoBox, bbox_top = kNoBox, bbox_right = kNoBox, bbox_bottom = kNoBox;
  bool visible = true;
  bool solid = false;
  bool persistent = false;
  int object_index = -1;
  int alarm[kAlarmCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::unique_ptr<CVariableList> locals;
  bool destroyed = false;
  bool deactivated = false;
  int path_index = -1;
  double path_position = 0;
  double path_positionprevious = 0;
  double path_speed = 0;
  double path_scale = 1;
  double path_orientation = 0;
  int path_endaction = 0;
  double path_xorigin = 0, path_yorigin = 0;
  int timeline_index = -1;
  double timeline_position = 0;
  double timeline_speed = 1;
  std::string creation_code;

  // Sets object_index and, when the object exists, the sprite, mask, depth,
  // solid, visible and persistent from it; then recomputes the box.
  void SetObject(int index);
  // Sets the sprite; resets image_index to 0 when the current sub-image is
  // beyond the new sprite's images (0 images when it does not exist).
  void SetSpriteIndex(int index);
  void SetMaskIndex(int index);
  void SetImageXscale(double v);
  void SetImageYscale(double v);
  void SetImageAngle(double v);
  // Every change of position goes through here (it keeps the box in step).
  void SetPosition(double nx, double ny);
  void SetHspeed(double v);
  void SetVspeed(double v);
  void SetSpeed(double v);
  void SetDirection(double v);
  void SetPathPosition(double v);
  void SetPathPositionPrevious(double v);
  void RestorePrevious();

  // Alarm i, -1 outside 0..11; writes outside 0..11 are ignored.
  int Alarm(int i) const { return i >= 0 && i < kAlarmCount ? alarm[i] : -1; }
  void SetAlarm(int i, int v) {
    if (i >= 0 && i < kAlarmCount) alarm[i] = v;
  }
  // The sprite's image count, 0 when sprite_index names no sprite.
  int ImageNumber() const;
  // The sub-image shown: image_index rounded down, into 32 bits as
  // RealToInt32 does (NaN and reals beyond the 64-bit range give 0).
  int CurrentImage() const;

  // Copies every field of another instance (id and object included); the
  // variables are copied deeply.
  void CopyInstanceState(const CInstance& from);

  void ComputeBoundingBox();
  void UpdateDirectionAndSpeed();
  void UpdateComponents();
  // Adds a motion of speed s in direction d (degrees) to the current motion.
  void AddMotion(double s, double d);
  // Friction, then gravity: once per step.
  void ApplyFrictionAndGravity();
  // Puts the instance on a path (a negative path ends the path it follows);
  // a missing or empty path or a negative scale leaves it on none. Without
  // relative the instance jumps to the path's start.
  void StartPath(int path, bool relative, double speed, int end_action, double scale,
                 double orientation);
  // Moves the instance one step along its path; true when it reached the
  // end of the path.
  bool AdvancePath();
};
