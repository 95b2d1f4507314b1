// The surface family (surface_create .. surface_copy_part) and the room
// transition functions. Every function that draws, saves, copies or reads a
// surface that does not exist reports it and does nothing; the getters
// answer -1 and surface_exists false without a message.
#include <cmath>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Bitmap_Class.h"
#include "data/Room_Class.h"
#include "functions/Function_Display.h"
#include "functions/Function_Families.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Transition.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"

namespace {

// Every handler has the same signature so it can be stored as a FunctionHandler and registered.
// Only self, result and args are named; the second instance pointer and the int are never used.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)
// Reads argument i as a real. It is used for positions, scales and alpha; ids, colours and pixel
// coordinates go through ArgInt32 instead.
#define A(i) ArgReal(args[i])

// Converts the game's degree angles to radians for the draw calls. For example, 90 times this is
// about 1.5708.
constexpr double kDegrees = 3.14159265358979323846 / 180;
// The colour passed when a function has no colour argument, so the texture is drawn without tint.
constexpr int kWhite = 0xFFFFFF;

// The surface named by the argument, or null with the error reported.
const RSurface* Used(const RValue& id) {
  // The id is narrowed to 32 bits before the lookup. Every drawing, saving, copying and getpixel
  // function uses this helper, so each of them reports the same message.
  const RSurface* s = SurfaceGet(ArgInt32(id));
  if (!s) ReportActionError("Trying to use non-existing surface.", false);
  return s;
}

// With no current room, the size is 0. The tiled draws then receive a zero-sized room.
double RoomWidth() { return g_current_room ? g_current_room->width : 0; }
double RoomHeight() { return g_current_room ? g_current_room->height : 0; }

// Returns whatever id SurfaceCreate gives for the width in args[0] and the height in args[1].
FN(F_SurfaceCreate) { result.SetReal(SurfaceCreate(ArgInt32(args[0]), ArgInt32(args[1]))); }
FN(F_SurfaceFree) { SurfaceFree(ArgInt32(args[0])); }
// Answers 1 or 0 and never reports, unlike the functions that go through Used.
FN(F_SurfaceExists) { result.SetReal(SurfaceExists(ArgInt32(args[0])) ? 1 : 0); }
// Uses SurfaceGet directly rather than Used, so a missing surface gives -1 with no message. The
// height and texture getters do the same.
FN(F_SurfaceGetWidth) {
  const RSurface* s = SurfaceGet(ArgInt32(args[0]));
  result.SetReal(s ? s->width : -1);
}
FN(F_SurfaceGetHeight) {
  const RSurface* s = SurfaceGet(ArgInt32(args[0]));
  result.SetReal(s ? s->height : -1);
}
FN(F_SurfaceGetTexture) {
  const RSurface* s = SurfaceGet(ArgInt32(args[0]));
  result.SetReal(s ? s->texture : -1);
}
// Whether the target changed is reported as 1 or 0.
FN(F_SurfaceSetTarget) { result.SetReal(SurfaceSetTarget(ArgInt32(args[0])) ? 1 : 0); }
FN(F_SurfaceResetTarget) { result.SetReal(SurfaceResetTarget() ? 1 : 0); }

FN(F_DrawSurface) {
  // Draws the texture at (args[1], args[2]) with no further transform.
  if (const RSurface* s = Used(args[0])) DrawTextureQuad(s->texture, A(1), A(2));
}
FN(F_DrawSurfaceExt) {
  // Rotation in args[5] is converted to radians. The colour in args[6] and the alpha in args[7]
  // follow the x and y scales in args[3] and args[4].
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadExt(s->texture, A(1), A(2), A(3), A(4), A(5) * kDegrees, ArgInt32(args[6]), A(7),
                       0, 0);
}
FN(F_DrawSurfaceStretched) {
  // Each scale is the wanted size divided by the surface size. For example, a 64x32 surface
  // stretched to 128x16 gets scales 2 and 0.5. A zero-sized surface would divide by zero here.
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadExt(s->texture, A(1), A(2), A(3) / s->width, A(4) / s->height, 0, kWhite, 1, 0,
                       0);
}
FN(F_DrawSurfaceStretchedExt) {
  // Same scale computation as draw_surface_stretched, but the blend colour comes from args[5] and
  // the alpha from args[6].
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadExt(s->texture, A(1), A(2), A(3) / s->width, A(4) / s->height, 0,
                       ArgInt32(args[5]), A(6), 0, 0);
}
FN(F_DrawSurfacePart) {
  // The source rectangle is given by the integers in args[1]..args[4] and is drawn at (args[5],
  // args[6]) with scale 1, no rotation, white and full alpha.
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadPart(s->texture, ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]),
                        ArgInt32(args[4]), A(5), A(6), 1, 1, 0, kWhite, 1);
}
FN(F_DrawSurfacePartExt) {
  // Like draw_surface_part, but the scales are in args[7] and args[8], the colour in args[9] and
  // the alpha in args[10].
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadPart(s->texture, ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]),
                        ArgInt32(args[4]), A(5), A(6), A(7), A(8), 0, ArgInt32(args[9]), A(10));
}
FN(F_DrawSurfaceGeneral) {
  // Takes fifteen arguments: the source rectangle, the position, the scales, the rotation
  // converted from degrees, four integer colours in args[10]..args[13], and the alpha in args[14].
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadGeneral(s->texture, ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]),
                           ArgInt32(args[4]), A(5), A(6), A(7), A(8), A(9) * kDegrees,
                           ArgInt32(args[10]), ArgInt32(args[11]), ArgInt32(args[12]),
                           ArgInt32(args[13]), A(14));
}
FN(F_DrawSurfaceTiled) {
  // Tiles across the current room's size with unit scale, white and full alpha. Both trailing
  // flags are set.
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadTiled(s->texture, A(1), A(2), 1, 1, kWhite, 1, 0, 0, 0, 0, RoomWidth(),
                         RoomHeight(), true, true);
}
FN(F_DrawSurfaceTiledExt) {
  // Like draw_surface_tiled, but the scales, colour and alpha come from args[3]..args[6].
  if (const RSurface* s = Used(args[0]))
    DrawTextureQuadTiled(s->texture, A(1), A(2), A(3), A(4), ArgInt32(args[5]), A(6), 0, 0, 0, 0,
                         RoomWidth(), RoomHeight(), true, true);
}

// Shared by surface_save and surface_save_part. The surface is checked first, then the file name,
// so a missing surface is the only message when both are wrong.
void SaveSurface(const RValue& id, const RValue& file, int x, int y, int w, int h, bool whole) {
  const RSurface* s = Used(id);
  if (!s) return;
  const std::string name(ArgString(file));
  if (name.empty()) {
    ReportActionError("Trying to save surface to empty image file name.", false);
    return;
  }
  // For a whole-surface save the caller's zeros are replaced by the full rectangle. For example, a
  // 200x100 surface reads back (0, 0, 200, 100).
  if (whole) x = 0, y = 0, w = s->width, h = s->height;
  // Write failures are ignored.
  SavePicture(name, SurfaceReadBack(ArgInt32(id), x, y, w, h));
}
// The four zeros are placeholders; the true flag makes SaveSurface use the whole surface.
FN(F_SurfaceSave) { SaveSurface(args[0], args[1], 0, 0, 0, 0, true); }
FN(F_SurfaceSavePart) {
  SaveSurface(args[0], args[1], ArgInt32(args[2]), ArgInt32(args[3]), ArgInt32(args[4]),
              ArgInt32(args[5]), false);
}
FN(F_SurfaceGetpixel) {
  // A missing surface is reported and the result is left as it came in.
  if (!Used(args[0])) return;
  // Reads back a single 1x1 region at the requested pixel.
  const CBitmap32 b =
      SurfaceReadBack(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]), 1, 1);
  // The pixel is converted from ARGB to the game's colour value. The answer is 0 when the
  // read-back gives no bitmap.
  result.SetReal(b.Exists() ? ArgbToGameColor(b.At(0, 0)) : 0);
}
FN(F_SurfaceCopy) {
  // The destination in args[0] is checked first. The source in args[3] is looked up only when the
  // destination exists, so at most one message is reported.
  const RSurface* d = Used(args[0]);
  const RSurface* s = d ? Used(args[3]) : nullptr;
  // The whole source surface, from (0, 0) to its full size, is copied to (args[1], args[2]) on the
  // destination.
  if (s)
    SurfaceCopy(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]), 0, 0,
                s->width, s->height);
}
FN(F_SurfaceCopyPart) {
  // The && stops at a missing destination, so the source is not also reported. The source
  // rectangle is args[4]..args[7].
  if (Used(args[0]) && Used(args[3]))
    SurfaceCopy(ArgInt32(args[0]), ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]),
                ArgInt32(args[4]), ArgInt32(args[5]), ArgInt32(args[6]), ArgInt32(args[7]));
}

FN(F_TransitionDefine) {
  // Defines transition args[0] from the name in args[1] and answers 1 or 0.
  result.SetReal(TransitionDefine(ArgInt32(args[0]), ArgString(args[1])) ? 1 : 0);
}
FN(F_TransitionExists) { result.SetReal(TransitionExists(ArgInt32(args[0])) ? 1 : 0); }

#undef A
#undef FN

// One registration entry: the game-visible name, its handler, and the argument count passed to
// RegisterFunction.
struct RSurfaceFunction {
  const char* name;
  FunctionHandler handler;
  int argc;
};

// Each count here must match the highest args index its handler reads, plus one. For example,
// draw_surface_general reads args[14], so its count is 15.
constexpr RSurfaceFunction kSurfaceFunctions[] = {
    {"surface_create", &F_SurfaceCreate, 2},
    {"surface_free", &F_SurfaceFree, 1},
    {"surface_exists", &F_SurfaceExists, 1},
    {"surface_get_width", &F_SurfaceGetWidth, 1},
    {"surface_get_height", &F_SurfaceGetHeight, 1},
    {"surface_get_texture", &F_SurfaceGetTexture, 1},
    {"surface_set_target", &F_SurfaceSetTarget, 1},
    {"surface_reset_target", &F_SurfaceResetTarget, 0},
    {"draw_surface", &F_DrawSurface, 3},
    {"draw_surface_ext", &F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", &F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", &F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", &F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", &F_DrawSurfacePartExt, 11},
    {"draw_surface_general", &F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", &F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", &F_DrawSurfaceTiledExt, 7},
    {"surface_save", &F_SurfaceSave, 2},
    {"surface_save_part", &F_SurfaceSavePart, 6},
    {"surface_getpixel", &F_SurfaceGetpixel, 3},
    {"surface_copy", &F_SurfaceCopy, 4},
    {"surface_copy_part", &F_SurfaceCopyPart, 8},
    {"transition_define", &F_TransitionDefine, 2},
    {"transition_exists", &F_TransitionExists, 1},
};

}  // namespace

void RegisterSurfaceFunctions() {
  // Registers every entry of the table in order.
  for (const RSurfaceFunction& f : kSurfaceFunctions) RegisterFunction(f.name, f.handler, f.argc);
}
