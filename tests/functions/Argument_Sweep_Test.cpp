// Every built-in function called, and every built-in variable set, with reals
// no game should pass (NaN, infinities, reals beyond 64 bits, halves): each
// reads them as defined values, so the sanitizer build finds no undefined
// conversion or overflow behind any argument or assignment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "code/Code_Abort.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Variable_BuiltIn.h"
#include "data/Background_Class.h"
#include "data/Bitmap_Class.h"
#include "data/Room_Class.h"
#include "data/Sprite_Main.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Room_Draw.h"
#include "run/Fake_Resources.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"

namespace {

// Functions left out: they wait for the player or the clock, change the
// screen's mode or only print their argument.
const std::set<std::string> kLeftOut = {
    "keyboard_wait",         "mouse_wait",      "display_set_size", "display_set_colordepth",
    "display_set_frequency", "display_set_all", "display_test_all", "display_reset",
    "show_debug_message",    "sleep",           "action_sleep",
};

TEST(ArgumentSweep, EveryFunctionTakesEveryReal) {
  ASSERT_TRUE(DisplayCreateDevice(64, 64, false));
  TextureTableClear();
  FakeResources fake;
  fake.AddObject(0);
  auto sprite = std::make_unique<CSprite>();
  sprite->CreateFromBitmap(CBitmap32(4, 4, 0xFFFFFFFFu), true, 0, 0, false, false, true, false);
  SpriteStore().Append(std::move(sprite));
  CRoom room;
  room.width = room.height = 64;
  g_current_room = &room;
  CInstance* self = CreateInstance(room, 0, 8, 8);
  self->SetSpriteIndex(0);

  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double values[] = {std::nan(""), kInf, -kInf, 1e300, -1e300, 2147483648.5, -2.5};
  for (int id = 0; id < BuiltinFunctionCount(); ++id) {
    const RFunction& f = BuiltinFunction(id);
    if (kLeftOut.count(f.name)) continue;
    for (double value : values) {
      // Every argument that real, then the first a string (string functions
      // with hostile positions and counts).
      for (bool text_first : {false, true}) {
        SCOPED_TRACE(f.name + " " + std::to_string(value) + (text_first ? " after a string" : ""));
        RValue args[kMaxFunctionArguments];
        for (RValue& a : args) a = RValue::Real(value);
        if (text_first) args[0] = RValue::String("ab");
        RValue result;
        try {
          f.handler(self, self, f.argc >= 0 ? f.argc : 3, result, args);
        } catch (const StepAbort&) {
          // Abandoning the step is a defined answer too.
        }
        ResetErrorState();
      }
    }
  }

  g_current_room = nullptr;
  g_run = RRunState();
  SpriteStore().Clear();
  DisplayReleaseDevice();
}

TEST(ArgumentSweep, EveryVariableTakesEveryReal) {
  ASSERT_TRUE(DisplayCreateDevice(64, 64, false));
  TextureTableClear();
  FakeResources fake;
  fake.AddObject(0);
  auto sprite = std::make_unique<CSprite>();
  sprite->CreateFromBitmap(CBitmap32(4, 4, 0xFFFFFFFFu), true, 0, 0, false, false, true, false);
  SpriteStore().Append(std::move(sprite));
  CRoom room;
  room.width = room.height = 64;
  g_current_room = &room;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double value : {std::nan(""), kInf, -kInf, 1e300, -1e300, 2147483648.5, -2.5}) {
    CInstance* self = CreateInstance(room, 0, 8, 8);
    self->SetSpriteIndex(0);
    for (int id = 0; id < BuiltinVariableCount(); ++id) {
      const RBuiltinVariable& v = BuiltinVariableAt(id);
      SCOPED_TRACE(v.name + " " + std::to_string(value));
      RValue read;
      try {
        if (v.setter) v.setter(self, 0, RValue::Real(value));
        v.getter(self, 0, read);
      } catch (const StepAbort&) {
      }
      ResetErrorState();
    }
    // The room drawn through a view that follows the instance wherever it went.
    room.views_enabled = true;
    room.views[0] = CView();
    room.views[0].visible = true;
    room.views[0].object = 0;
    self->SetPosition(value, value);
    DrawFrame();
    self->destroyed = true;  // the next value gets an instance of its own
  }
  g_current_room = nullptr;
  g_run = RRunState();
  SpriteStore().Clear();
  DisplayReleaseDevice();
}

}  // namespace
