/*
 * Fills the process-wide ResourceQueries table with adapters over the object, time-line and sprite
 * stores and the code runner. Each lookup adapter fetches the resource by index and, when the
 * store returns null, answers with the header's "none" value (false, -1, 0 or null). Otherwise it
 * copies the fields it needs into the plain RObjectDefaults or RSpriteShape structs.
 */
#include "run/Run_Resources.h"

#include "code/Action_Class.h"
#include "code/Code_Error_Compile.h"
#include "code/Code_Exec.h"
#include "code/Code_Main.h"
#include "data/Object_Class.h"
#include "data/Sprite_Main.h"
#include "data/TimeLine_Class.h"

namespace {

bool ObjectDefaults(int index, RObjectDefaults& out) {
  const CObject* obj = GetObject(index);
  if (!obj) return false;
  out.sprite_index = obj->sprite_index;
  out.mask_index = obj->mask_index;
  out.depth = obj->depth;
  out.solid = obj->solid;
  out.visible = obj->visible;
  out.persistent = obj->persistent;
  return true;
}

int ObjectParent(int index) {
  const CObject* obj = GetObject(index);
  // The stored parent index is passed on as is, even when it names no object; only a missing
  // object gives -1.
  return obj ? obj->parent_index : -1;
}

CEvent* ObjectEvent(int index, int type, int number) {
  CObject* obj = GetObject(index);
  return obj ? obj->EventIfAny(type, number) : nullptr;
}

bool SpriteShape(int index, RSpriteShape& out) {
  const CSprite* sprite = GetSprite(index);
  if (!sprite) return false;
  out.images = sprite->ImageCount();
  out.left = sprite->bbox_left;
  out.top = sprite->bbox_top;
  out.right = sprite->bbox_right;
  out.bottom = sprite->bbox_bottom;
  out.xorigin = sprite->xorigin;
  out.yorigin = sprite->yorigin;
  out.precise = sprite->precise;
  out.width = sprite->width;
  out.height = sprite->height;
  return true;
}

int FirstMomentAtOrAfter(int index, double position) {
  const CTimeLine* tl = GetTimeLine(index);
  return tl ? tl->FirstMomentAtOrAfter(position) : 0;
}

int MomentTime(int index, int moment) {
  const CTimeLine* tl = GetTimeLine(index);
  return tl ? tl->MomentTime(moment) : 0;
}

CEvent* MomentEvent(int index, int moment) {
  CTimeLine* tl = GetTimeLine(index);
  return tl ? tl->MomentEvent(moment) : nullptr;
}

// A failed compile runs nothing; the message is copied before ClearCompileError so the stored
// compile error does not carry over to the next compile.
bool RunCode(const std::string& text, CInstance* self, CInstance* other, std::string& error) {
  CCode code(text, false);
  if (!code.Compile()) {
    error = CompileErrorMessage();
    ClearCompileError();
    return false;
  }
  RValue result;
  // The program's result value is discarded.
  ExecuteAndReport(self, other, &code, result);
  return true;
}

}  // namespace

// Positional aggregate initialisation: the entries must stay in the order of the ResourceQueries
// fields, so adding or moving a field there means moving its entry here.
ResourceQueries g_resources = {
    [] { return ObjectStore().Count(); },
    [](int index) { return ObjectExists(index); },
    &ObjectDefaults,
    &ObjectParent,
    &ObjectEvent,
    [](int index) { return TimeLineExists(index); },
    &FirstMomentAtOrAfter,
    &MomentTime,
    &MomentEvent,
    &SpriteShape,
    [](CInstance* self, CInstance* other, CEvent* event) { RunActionList(self, other, *event); },
    &RunCode,
    &RunLibraryInitCode,
};
