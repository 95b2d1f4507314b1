// The instance variables: getters and setters over the fields of CInstance.
// Fields that other fields depend on (position, motion, sprite, scale, angle,
// mask, path position) are written through the instance's own setters, which
// keep the bounding box and the coupled motion values consistent.
#include "run/Variable_Instance.h"

#include "code/Variable_BuiltIn.h"
#include "run/Instance_Class.h"
#include "run/Run_Resources.h"

namespace {

// Every getter and setter is called with the running instance; a missing one
// (never expected) reads as 0 and ignores writes rather than failing.

template <double CInstance::*F>
bool GetReal(CInstance* inst, int, RValue& out) {
  out.SetReal(inst ? inst->*F : 0.0);
  return true;
}

template <int CInstance::*F>
bool GetInt(CInstance* inst, int, RValue& out) {
  out.SetReal(inst ? inst->*F : 0);
  return true;
}

template <bool CInstance::*F>
bool GetBool(CInstance* inst, int, RValue& out) {
  out.SetReal(inst && inst->*F ? 1.0 : 0.0);
  return true;
}

template <double CInstance::*F>
bool SetReal(CInstance* inst, int, const RValue& value) {
  if (inst) inst->*F = value.real;
  return true;
}

template <int CInstance::*F>
bool SetInt(CInstance* inst, int, const RValue& value) {
  if (inst) inst->*F = VariableInt(value);
  return true;
}

template <bool CInstance::*F>
bool SetBool(CInstance* inst, int, const RValue& value) {
  if (inst) inst->*F = VariableBool(value);
  return true;
}

// A field written through one of the instance's setters.
template <void (CInstance::*Set)(double)>
bool SetThrough(CInstance* inst, int, const RValue& value) {
  if (inst) (inst->*Set)(value.real);
  return true;
}

bool SetX(CInstance* inst, int, const RValue& value) {
  if (inst) inst->SetPosition(value.real, inst->y);
  return true;
}

bool SetY(CInstance* inst, int, const RValue& value) {
  if (inst) inst->SetPosition(inst->x, value.real);
  return true;
}

bool GetAlarm(CInstance* inst, int index, RValue& out) {
  out.SetReal(inst ? inst->Alarm(VariableElement(index, kAlarmCount)) : 0);
  return true;
}

bool SetAlarm(CInstance* inst, int index, const RValue& value) {
  if (inst) inst->SetAlarm(VariableElement(index, kAlarmCount), VariableInt(value));
  return true;
}

bool SetSpriteIndex(CInstance* inst, int, const RValue& value) {
  if (inst) inst->SetSpriteIndex(VariableInt(value));
  return true;
}

bool SetMaskIndex(CInstance* inst, int, const RValue& value) {
  if (inst) inst->SetMaskIndex(VariableInt(value));
  return true;
}

// image_single: -1 while the image animates, else the image shown. Writing a
// value of 0 or more stops the animation on that image; a negative value
// restarts the animation at speed 1 from the current image.
bool GetImageSingle(CInstance* inst, int, RValue& out) {
  out.SetReal(!inst ? 0.0 : inst->image_speed != 0 ? -1.0 : inst->image_index);
  return true;
}

bool SetImageSingle(CInstance* inst, int, const RValue& value) {
  if (!inst) return true;
  if (value.real >= 0) {
    inst->image_index = value.real;
    inst->image_speed = 0;
  } else {
    inst->image_speed = 1;
  }
  return true;
}

bool GetImageNumber(CInstance* inst, int, RValue& out) {
  out.SetReal(inst ? inst->ImageNumber() : 0);
  return true;
}

// The sprite's size and origin, scaled by the instance's image scales; 0
// without a sprite.
enum class SpriteMeasure { Width, Height, XOffset, YOffset };

template <SpriteMeasure M>
bool GetSpriteMeasure(CInstance* inst, int, RValue& out) {
  RSpriteShape shape;
  if (!inst || !g_resources.sprite_shape(inst->sprite_index, shape)) {
    out.SetReal(0);
    return true;
  }
  switch (M) {
    case SpriteMeasure::Width: out.SetReal(shape.width * inst->image_xscale); break;
    case SpriteMeasure::Height: out.SetReal(shape.height * inst->image_yscale); break;
    case SpriteMeasure::XOffset: out.SetReal(shape.xorigin * inst->image_xscale); break;
    case SpriteMeasure::YOffset: out.SetReal(shape.yorigin * inst->image_yscale); break;
  }
  return true;
}

// A path position lies in [0, 1]; a value that is not at least 0 (NaN
// included) becomes 0.
template <void (CInstance::*Set)(double)>
bool SetPathPosition(CInstance* inst, int, const RValue& value) {
  if (inst) (inst->*Set)(value.real >= 0 ? value.real : 0.0);
  return true;
}

void Rw(const char* name, VariableGetter get, VariableSetter set) {
  RegisterBuiltinVariable(name, get, set, true);
}
void Ro(const char* name, VariableGetter get) { RegisterBuiltinVariable(name, get, nullptr, false); }

}  // namespace

void RegisterInstanceVariables() {
  using C = CInstance;
  Rw("x", &GetReal<&C::x>, &SetX);
  Rw("y", &GetReal<&C::y>, &SetY);
  Rw("xprevious", &GetReal<&C::xprevious>, &SetReal<&C::xprevious>);
  Rw("yprevious", &GetReal<&C::yprevious>, &SetReal<&C::yprevious>);
  Rw("xstart", &GetReal<&C::xstart>, &SetReal<&C::xstart>);
  Rw("ystart", &GetReal<&C::ystart>, &SetReal<&C::ystart>);
  Rw("hspeed", &GetReal<&C::hspeed>, &SetThrough<&C::SetHspeed>);
  Rw("vspeed", &GetReal<&C::vspeed>, &SetThrough<&C::SetVspeed>);
  Rw("direction", &GetReal<&C::direction>, &SetThrough<&C::SetDirection>);
  Rw("speed", &GetReal<&C::speed>, &SetThrough<&C::SetSpeed>);
  Rw("friction", &GetReal<&C::friction>, &SetReal<&C::friction>);
  Rw("gravity", &GetReal<&C::gravity>, &SetReal<&C::gravity>);
  Rw("gravity_direction", &GetReal<&C::gravity_direction>, &SetReal<&C::gravity_direction>);
  Ro("object_index", &GetInt<&C::object_index>);
  Ro("id", &GetInt<&C::id>);
  Rw("alarm", &GetAlarm, &SetAlarm);
  Rw("solid", &GetBool<&C::solid>, &SetBool<&C::solid>);
  Rw("visible", &GetBool<&C::visible>, &SetBool<&C::visible>);
  Rw("persistent", &GetBool<&C::persistent>, &SetBool<&C::persistent>);
  Rw("depth", &GetReal<&C::depth>, &SetReal<&C::depth>);
  Ro("bbox_left", &GetInt<&C::bbox_left>);
  Ro("bbox_right", &GetInt<&C::bbox_right>);
  Ro("bbox_top", &GetInt<&C::bbox_top>);
  Ro("bbox_bottom", &GetInt<&C::bbox_bottom>);
  Rw("sprite_index", &GetInt<&C::sprite_index>, &SetSpriteIndex);
  Rw("image_index", &GetReal<&C::image_index>, &SetReal<&C::image_index>);
  Rw("image_single", &GetImageSingle, &SetImageSingle);
  Ro("image_number", &GetImageNumber);
  Ro("sprite_width", &GetSpriteMeasure<SpriteMeasure::Width>);
  Ro("sprite_height", &GetSpriteMeasure<SpriteMeasure::Height>);
  Ro("sprite_xoffset", &GetSpriteMeasure<SpriteMeasure::XOffset>);
  Ro("sprite_yoffset", &GetSpriteMeasure<SpriteMeasure::YOffset>);
  Rw("image_xscale", &GetReal<&C::image_xscale>, &SetThrough<&C::SetImageXscale>);
  Rw("image_yscale", &GetReal<&C::image_yscale>, &SetThrough<&C::SetImageYscale>);
  Rw("image_angle", &GetReal<&C::image_angle>, &SetThrough<&C::SetImageAngle>);
  Rw("image_alpha", &GetReal<&C::image_alpha>, &SetReal<&C::image_alpha>);
  Rw("image_speed", &GetReal<&C::image_speed>, &SetReal<&C::image_speed>);
  Rw("image_blend", &GetInt<&C::image_blend>, &SetInt<&C::image_blend>);
  Rw("mask_index", &GetInt<&C::mask_index>, &SetMaskIndex);
  Ro("path_index", &GetInt<&C::path_index>);
  Rw("path_position", &GetReal<&C::path_position>, &SetPathPosition<&C::SetPathPosition>);
  Rw("path_positionprevious", &GetReal<&C::path_positionprevious>,
     &SetPathPosition<&C::SetPathPositionPrevious>);
  Rw("path_speed", &GetReal<&C::path_speed>, &SetReal<&C::path_speed>);
  Rw("path_scale", &GetReal<&C::path_scale>, &SetReal<&C::path_scale>);
  Rw("path_orientation", &GetReal<&C::path_orientation>, &SetReal<&C::path_orientation>);
  Rw("path_endaction", &GetInt<&C::path_endaction>, &SetInt<&C::path_endaction>);
  Rw("timeline_index", &GetInt<&C::timeline_index>, &SetInt<&C::timeline_index>);
  Rw("timeline_position", &GetReal<&C::timeline_position>, &SetReal<&C::timeline_position>);
  Rw("timeline_speed", &GetReal<&C::timeline_speed>, &SetReal<&C::timeline_speed>);
}
