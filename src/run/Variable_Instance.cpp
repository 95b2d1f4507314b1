// The built-in variables of the running instance (x, speed, alarm, ...), in
// their fixed order. Reads copy a field; writes that other fields depend on
// go through the instance's setters, so the bounding box and the coupled
// motion values stay in step. Integer fields take the value rounded (halves
// to even); booleans are true above 0.5.
#include "run/Variable_Instance.h"

#include <cmath>

#include "code/Code_Operator.h"
#include "code/Variable_BuiltIn.h"
#include "data/Sprite_Class.h"
#include "data/Sprite_Main.h"
#include "run/Instance_Class.h"

namespace {

using Inst = CInstance;

int Int(const RValue& v) { return RealToInt32(v.real); }
bool Bool(const RValue& v) { return Int(v) >= 1; }

// A plain real field.
template <double Inst::*F>
bool GetReal(Inst* i, int, RValue& out) {
  out.SetReal(i->*F);
  return true;
}
template <double Inst::*F>
bool SetReal(Inst* i, int, const RValue& v) {
  i->*F = v.real;
  return true;
}
template <int Inst::*F>
bool GetInt(Inst* i, int, RValue& out) {
  out.SetReal(i->*F);
  return true;
}
template <int Inst::*F>
bool SetInt(Inst* i, int, const RValue& v) {
  i->*F = Int(v);
  return true;
}
template <bool Inst::*F>
bool GetBool(Inst* i, int, RValue& out) {
  out.SetReal(i->*F ? 1 : 0);
  return true;
}
template <bool Inst::*F>
bool SetBool(Inst* i, int, const RValue& v) {
  i->*F = Bool(v);
  return true;
}
// A real field written through a setter of the instance.
template <void (Inst::*Set)(double)>
bool SetThrough(Inst* i, int, const RValue& v) {
  (i->*Set)(v.real);
  return true;
}

bool SetX(Inst* i, int, const RValue& v) {
  i->SetPosition(v.real, i->y);
  return true;
}
bool SetY(Inst* i, int, const RValue& v) {
  i->SetPosition(i->x, v.real);
  return true;
}

int AlarmSlot(int index) { return index >= 0 && index < kAlarmCount ? index : 0; }
bool GetAlarm(Inst* i, int index, RValue& out) {
  out.SetReal(i->alarm[AlarmSlot(index)]);
  return true;
}
bool SetAlarm(Inst* i, int index, const RValue& v) {
  i->alarm[AlarmSlot(index)] = Int(v);
  return true;
}

bool SetSprite(Inst* i, int, const RValue& v) {
  i->SetSpriteIndex(Int(v));
  return true;
}
bool SetMask(Inst* i, int, const RValue& v) {
  i->SetMaskIndex(Int(v));
  return true;
}

bool GetImageSingle(Inst* i, int, RValue& out) {
  out.SetReal(i->image_speed != 0 ? -1 : i->image_index);
  return true;
}
bool SetImageSingle(Inst* i, int, const RValue& v) {
  if (v.real >= 0) {
    i->image_index = v.real;
    i->image_speed = 0;
  } else {
    i->image_speed = 1;
  }
  return true;
}
bool GetImageNumber(Inst* i, int, RValue& out) {
  out.SetReal(i->ImageNumber());
  return true;
}

// A sprite measure times a scale; 0 when the instance shows no sprite.
template <int CSprite::*M, double Inst::*Scale>
bool GetSpriteMeasure(Inst* i, int, RValue& out) {
  const CSprite* s = GetSprite(i->sprite_index);
  out.SetReal(s ? s->*M * (i->*Scale) : 0);
  return true;
}

// Path positions stay in [0, 1]; anything not at least 0 (NaN too) is 0.
template <void (Inst::*Set)(double)>
bool SetPathPos(Inst* i, int, const RValue& v) {
  (i->*Set)(v.real >= 0 ? v.real : 0);
  return true;
}

}  // namespace

void RegisterInstanceVariables() {
  RegisterBuiltinVariable("x", &GetReal<&Inst::x>, &SetX, true);
  RegisterBuiltinVariable("y", &GetReal<&Inst::y>, &SetY, true);
  RegisterBuiltinVariable("xprevious", &GetReal<&Inst::xprevious>, &SetReal<&Inst::xprevious>,
                          true);
  RegisterBuiltinVariable("yprevious", &GetReal<&Inst::yprevious>, &SetReal<&Inst::yprevious>,
                          true);
  RegisterBuiltinVariable("xstart", &GetReal<&Inst::xstart>, &SetReal<&Inst::xstart>, true);
  RegisterBuiltinVariable("ystart", &GetReal<&Inst::ystart>, &SetReal<&Inst::ystart>, true);
  RegisterBuiltinVariable("hspeed", &GetReal<&Inst::hspeed>, &SetThrough<&Inst::SetHspeed>, true);
  RegisterBuiltinVariable("vspeed", &GetReal<&Inst::vspeed>, &SetThrough<&Inst::SetVspeed>, true);
  RegisterBuiltinVariable("direction", &GetReal<&Inst::direction>, &SetThrough<&Inst::SetDirection>,
                          true);
  RegisterBuiltinVariable("speed", &GetReal<&Inst::speed>, &SetThrough<&Inst::SetSpeed>, true);
  RegisterBuiltinVariable("friction", &GetReal<&Inst::friction>, &SetReal<&Inst::friction>, true);
  RegisterBuiltinVariable("gravity", &GetReal<&Inst::gravity>, &SetReal<&Inst::gravity>, true);
  RegisterBuiltinVariable("gravity_direction", &GetReal<&Inst::gravity_direction>,
                          &SetReal<&Inst::gravity_direction>, true);
  RegisterBuiltinVariable("object_index", &GetInt<&Inst::object_index>, nullptr, false);
  RegisterBuiltinVariable("id", &GetInt<&Inst::id>, nullptr, false);
  RegisterBuiltinVariable("alarm", &GetAlarm, &SetAlarm, true);
  RegisterBuiltinVariable("solid", &GetBool<&Inst::solid>, &SetBool<&Inst::solid>, true);
  RegisterBuiltinVariable("visible", &GetBool<&Inst::visible>, &SetBool<&Inst::visible>, true);
  RegisterBuiltinVariable("persistent", &GetBool<&Inst::persistent>, &SetBool<&Inst::persistent>,
                          true);
  RegisterBuiltinVariable("depth", &GetReal<&Inst::depth>, &SetReal<&Inst::depth>, true);
  RegisterBuiltinVariable("bbox_left", &GetInt<&Inst::bbox_left>, nullptr, false);
  RegisterBuiltinVariable("bbox_right", &GetInt<&Inst::bbox_right>, nullptr, false);
  RegisterBuiltinVariable("bbox_top", &GetInt<&Inst::bbox_top>, nullptr, false);
  RegisterBuiltinVariable("bbox_bottom", &GetInt<&Inst::bbox_bottom>, nullptr, false);
  RegisterBuiltinVariable("sprite_index", &GetInt<&Inst::sprite_index>, &SetSprite, true);
  RegisterBuiltinVariable("image_index", &GetReal<&Inst::image_index>, &SetReal<&Inst::image_index>,
                          true);
  RegisterBuiltinVariable("image_single", &GetImageSingle, &SetImageSingle, true);
  RegisterBuiltinVariable("image_number", &GetImageNumber, nullptr, false);
  RegisterBuiltinVariable("sprite_width", &GetSpriteMeasure<&CSprite::width, &Inst::image_xscale>,
                          nullptr, false);
  RegisterBuiltinVariable("sprite_height", &GetSpriteMeasure<&CSprite::height, &Inst::image_yscale>,
                          nullptr, false);
  RegisterBuiltinVariable(
      "sprite_xoffset", &GetSpriteMeasure<&CSprite::xorigin, &Inst::image_xscale>, nullptr, false);
  RegisterBuiltinVariable(
      "sprite_yoffset", &GetSpriteMeasure<&CSprite::yorigin, &Inst::image_yscale>, nullptr, false);
  RegisterBuiltinVariable("image_xscale", &GetReal<&Inst::image_xscale>,
                          &SetThrough<&Inst::SetImageXscale>, true);
  RegisterBuiltinVariable("image_yscale", &GetReal<&Inst::image_yscale>,
                          &SetThrough<&Inst::SetImageYscale>, true);
  RegisterBuiltinVariable("image_angle", &GetReal<&Inst::image_angle>,
                          &SetThrough<&Inst::SetImageAngle>, true);
  RegisterBuiltinVariable("image_alpha", &GetReal<&Inst::image_alpha>, &SetReal<&Inst::image_alpha>,
                          true);
  RegisterBuiltinVariable("image_speed", &GetReal<&Inst::image_speed>, &SetReal<&Inst::image_speed>,
                          true);
  RegisterBuiltinVariable("image_blend", &GetInt<&Inst::image_blend>, &SetInt<&Inst::image_blend>,
                          true);
  RegisterBuiltinVariable("mask_index", &GetInt<&Inst::mask_index>, &SetMask, true);
  RegisterBuiltinVariable("path_index", &GetInt<&Inst::path_index>, nullptr, false);
  RegisterBuiltinVariable("path_position", &GetReal<&Inst::path_position>,
                          &SetPathPos<&Inst::SetPathPosition>, true);
  RegisterBuiltinVariable("path_positionprevious", &GetReal<&Inst::path_positionprevious>,
                          &SetPathPos<&Inst::SetPathPositionPrevious>, true);
  RegisterBuiltinVariable("path_speed", &GetReal<&Inst::path_speed>, &SetReal<&Inst::path_speed>,
                          true);
  RegisterBuiltinVariable("path_scale", &GetReal<&Inst::path_scale>, &SetReal<&Inst::path_scale>,
                          true);
  RegisterBuiltinVariable("path_orientation", &GetReal<&Inst::path_orientation>,
                          &SetReal<&Inst::path_orientation>, true);
  RegisterBuiltinVariable("path_endaction", &GetInt<&Inst::path_endaction>,
                          &SetInt<&Inst::path_endaction>, true);
  RegisterBuiltinVariable("timeline_index", &GetInt<&Inst::timeline_index>,
                          &SetInt<&Inst::timeline_index>, true);
  RegisterBuiltinVariable("timeline_position", &GetReal<&Inst::timeline_position>,
                          &SetReal<&Inst::timeline_position>, true);
  RegisterBuiltinVariable("timeline_speed", &GetReal<&Inst::timeline_speed>,
                          &SetReal<&Inst::timeline_speed>, true);
}
