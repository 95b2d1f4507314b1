// The 3D family (d3d_start .. d3d_model_floor): the mode switch and render
// states, the vertex list and shapes, cameras, the world transform and its
// stack, lights, and models. Model functions given an index that names no
// model do nothing; d3d_model_load and d3d_model_save then answer false.
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Display.h"
#include "functions/Function_Families.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_System.h"

namespace {

// Declares a handler with the shared signature; the other instance is left unnamed because no
// handler in this family reads it.
#define FN(name)                                                                     \
  void name([[maybe_unused]] CInstance* self, CInstance*, [[maybe_unused]] int argc, \
            [[maybe_unused]] RValue& result, [[maybe_unused]] RValue* args)
// Reads argument i as a real, so it only compiles where a name `args` is in scope: inside a
// handler, or in the helpers below that name their parameter `args`.
#define A(i) ArgReal(args[i])

// Builds a vector from three consecutive arguments, narrowing each to float; callers offset the
// pointer, so Vec(args + 3) reads args[3], args[4] and args[5].
RVector3 Vec(const RValue* args) {
  return {float(ArgReal(args[0])), float(ArgReal(args[1])), float(ArgReal(args[2]))};
}

// ---- Mode and settings --------------------------------------------------

FN(F_D3dStart) { result.SetReal(D3dSetMode(true) ? 1 : 0); }
FN(F_D3dEnd) { result.SetReal(D3dSetMode(false) ? 1 : 0); }
// Sets the perspective flag directly on g_display, while the other settings go through a Display
// or D3d call.
FN(F_D3dSetPerspective) { g_display.perspective = ArgBool(args[0]); }
FN(F_D3dSetHidden) { DisplaySetHidden(ArgBool(args[0])); }
FN(F_D3dSetDepth) { D3dSetDepth(A(0)); }
FN(F_D3dSetLighting) { DisplaySetLighting(ArgBool(args[0])); }
FN(F_D3dSetShading) { DisplaySetShading(ArgBool(args[0])); }
FN(F_D3dSetCulling) { DisplaySetCulling(ArgBool(args[0])); }
// The first argument is read as a flag, the second as a 32-bit integer, and the last two are
// passed on as reals.
FN(F_D3dSetFog) { DisplaySetFog(ArgBool(args[0]), ArgInt32(args[1]), A(2), A(3)); }

// ---- Vertex list and shapes ---------------------------------------------

FN(F_D3dPrimitiveBegin) { D3dPrimitiveBegin(ArgInt32(args[0]), -1); }
// The texture comes from the second argument; the untextured variant passes -1 in its place.
FN(F_D3dPrimitiveBeginTexture) { D3dPrimitiveBegin(ArgInt32(args[0]), ArgInt32(args[1])); }
FN(F_D3dPrimitiveEnd) { D3dPrimitiveEnd(); }

// The values of a vertex kind (kModelVertex .. kModelVertexNormalTextureColor).
constexpr int kVertexValues[] = {3, 5, 5, 7, 6, 8, 8, 10};
// Indexes the table by the kind's distance from kModelVertex, so the eight kinds must be
// consecutive in the table's order; with that order, offset 5 gives 8 values, matching the 8
// arguments registered for d3d_vertex_normal_color.
constexpr int VertexValues(int kind) { return kVertexValues[kind - kModelVertex]; }
// The odd offsets (1, 3, 5, 7) are the colour kinds, each taking two more values than the kind
// before it, for example 5 against 3.
constexpr bool VertexHasColour(int kind) { return (kind - kModelVertex) % 2 == 1; }
// Where the texture argument sits among a drawing function's arguments.
constexpr int kShapeTextureArg = 6;

template <int Kind>
FN(F_D3dVertexOf) {
  // kModelEntryValues must be at least 10, the largest count in kVertexValues; unused slots stay
  // zero.
  double values[kModelEntryValues] = {};
  // Copies exactly VertexValues(Kind) arguments, which matches the argument count each
  // d3d_vertex_* entry is registered with.
  for (int i = 0; i < VertexValues(Kind); ++i) values[i] = A(i);
  D3dAddVertexOfKind(Kind, values, 0, 0, 0);
}

template <int Kind>
FN(F_D3dDrawOf) {
  double values[kModelEntryValues] = {};
  // Every argument except the texture is copied, and later ones shift down by one; for
  // d3d_draw_cylinder's 11 arguments, args 0..5 go to values 0..5, arg 6 is skipped and args 7..10
  // go to values 6..9.
  for (int i = 0, k = 0; i < argc; ++i)
    if (i != kShapeTextureArg) values[k++] = A(i);
  // Every drawing function is registered with at least 9 arguments, so args[6] always exists.
  D3dDrawShapeOfKind(Kind, values, ArgInt32(args[kShapeTextureArg]), 0, 0, 0);
}

// ---- Cameras -------------------------------------------------------------

FN(F_D3dSetProjection) { D3dSetView(Vec(args), Vec(args + 3), Vec(args + 6)); }
// Uses 13 arguments: the first nine set the view as three vectors, and args 9..12 go to the
// perspective projection.
FN(F_D3dSetProjectionExt) {
  D3dSetView(Vec(args), Vec(args + 3), Vec(args + 6));
  D3dSetPerspectiveProjection(A(9), A(10), A(11), A(12));
}
FN(F_D3dSetProjectionOrtho) { DisplaySetCamera(A(0), A(1), A(2), A(3), A(4), false); }
// Takes the same five arguments as the ortho form; only the final flag differs.
FN(F_D3dSetProjectionPerspective) { DisplaySetCamera(A(0), A(1), A(2), A(3), A(4), true); }

// ---- World transform -----------------------------------------------------

RMatrix Translation(const RValue* args) {
  // Reads the three reals from args[0..2]; the transform handlers pass their own argument array
  // straight in.
  return MatrixTranslation(float(A(0)), float(A(1)), float(A(2)));
}
RMatrix Scaling(const RValue* args) { return MatrixScaling(float(A(0)), float(A(1)), float(A(2))); }
RMatrix Axis(const RValue* args) { return D3dRotationAxis(A(0), A(1), A(2), A(3)); }

// The set handlers replace the world transform, while the add handlers from
// F_D3dTransformAddTranslation on combine the new matrix with it.
FN(F_D3dTransformSetIdentity) { D3dTransformSet(MatrixIdentity()); }
FN(F_D3dTransformSetTranslation) { D3dTransformSet(Translation(args)); }
FN(F_D3dTransformSetScaling) { D3dTransformSet(Scaling(args)); }
FN(F_D3dTransformSetRotationX) { D3dTransformSet(D3dRotationX(A(0))); }
FN(F_D3dTransformSetRotationY) { D3dTransformSet(D3dRotationY(A(0))); }
FN(F_D3dTransformSetRotationZ) { D3dTransformSet(D3dRotationZ(A(0))); }
FN(F_D3dTransformSetRotationAxis) { D3dTransformSet(Axis(args)); }
FN(F_D3dTransformAddTranslation) { D3dTransformAdd(Translation(args)); }
FN(F_D3dTransformAddScaling) { D3dTransformAdd(Scaling(args)); }
FN(F_D3dTransformAddRotationX) { D3dTransformAdd(D3dRotationX(A(0))); }
FN(F_D3dTransformAddRotationY) { D3dTransformAdd(D3dRotationY(A(0))); }
FN(F_D3dTransformAddRotationZ) { D3dTransformAdd(D3dRotationZ(A(0))); }
FN(F_D3dTransformAddRotationAxis) { D3dTransformAdd(Axis(args)); }
FN(F_D3dTransformStackClear) { D3dTransformStackClear(); }
// Each stack handler answers 1 or 0 from the boolean its D3d call returns.
FN(F_D3dTransformStackEmpty) { result.SetReal(D3dTransformStackEmpty() ? 1 : 0); }
FN(F_D3dTransformStackPush) { result.SetReal(D3dTransformStackPush() ? 1 : 0); }
FN(F_D3dTransformStackPop) { result.SetReal(D3dTransformStackPop() ? 1 : 0); }
FN(F_D3dTransformStackTop) { result.SetReal(D3dTransformStackTop() ? 1 : 0); }
FN(F_D3dTransformStackDiscard) { result.SetReal(D3dTransformStackDiscard() ? 1 : 0); }

// ---- Lights --------------------------------------------------------------

FN(F_D3dLightDefineDirection) {
  // The light index is read as a 32-bit integer and the last argument as a 64-bit integer; the
  // middle three go on as reals.
  D3dLightDefineDirection(ArgInt32(args[0]), A(1), A(2), A(3), ArgInt64(args[4]));
}
FN(F_D3dLightDefinePoint) {
  D3dLightDefinePoint(ArgInt32(args[0]), A(1), A(2), A(3), A(4), ArgInt64(args[5]));
}
FN(F_D3dLightEnable) { D3dLightEnable(ArgInt32(args[0]), ArgBool(args[1])); }

// ---- Models --------------------------------------------------------------

C3D_Model* Model(const RValue& index) { return D3dModels().Find(ArgInt32(index)); }

// The new model's index is returned as a real, and other model functions look it up again with
// Model().
FN(F_D3dModelCreate) { result.SetReal(D3dModels().Create()); }
FN(F_D3dModelDestroy) { D3dModels().Destroy(ArgInt32(args[0])); }
FN(F_D3dModelClear) {
  if (C3D_Model* m = Model(args[0])) m->Clear();
}
FN(F_D3dModelLoad) {
  C3D_Model* m = Model(args[0]);
  if (!m) return;
  // The model is cleared before the file is read, so a file that cannot be read still leaves it
  // empty, with no result set.
  m->Clear();
  std::vector<std::uint8_t> bytes;
  if (!PlatformReadFile(PlatformResolvePath(ArgString(args[1])), bytes)) return;
  // The view borrows the bytes without copying and stays valid because `bytes` outlives the
  // ReadText call.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  result.SetReal(m->ReadText(text) ? 1 : 0);
}
FN(F_D3dModelSave) {
  const C3D_Model* m = Model(args[0]);
  // The name is copied once because it is used twice: for the write check and for resolving the
  // path.
  const std::string name(ArgString(args[1]));
  if (!m || !SecureWriteAllowed(name)) return;
  // The result is set to 1 only when the atomic write succeeds; a refused write leaves it unset.
  result.SetReal(PlatformWriteFileAtomic(PlatformResolvePath(name), m->WriteText()) ? 1 : 0);
}
FN(F_D3dModelDraw) {
  if (const C3D_Model* m = Model(args[0])) D3dModelDraw(*m, A(1), A(2), A(3), ArgInt32(args[4]));
}
FN(F_D3dModelPrimitiveBegin) {
  // The primitive kind is stored as a one-value entry holding its integer as a real.
  if (C3D_Model* m = Model(args[0])) m->Add(kModelPrimitiveBegin, {double(ArgInt32(args[1]))});
}
FN(F_D3dModelPrimitiveEnd) {
  if (C3D_Model* m = Model(args[0])) m->Add(kModelPrimitiveEnd, {});
}

// Recording keeps integers as the reals they round to: colours, and the
// closed flag (0 or 1) and steps of the shapes.
template <int Kind>
FN(F_D3dModelVertexOf) {
  C3D_Model* m = Model(args[0]);
  if (!m) return;
  double values[kModelEntryValues] = {};
  const int n = VertexValues(Kind);
  // Arguments shift by one because args[0] is the model index; for kModelVertexColor (n = 5),
  // args[1..5] fill values[0..4].
  for (int i = 0; i < n; ++i) values[i] = A(i + 1);
  // In a colour kind the colour sits second to last, so for kModelVertexColor values[3] is re-read
  // from args[4] through ArgInt64, while the last value stays a real.
  if (VertexHasColour(Kind)) values[n - 2] = double(ArgInt64(args[n - 1]));
  m->Add(Kind, values, n);
}

template <int Kind>
FN(F_D3dModelShapeOf) {
  C3D_Model* m = Model(args[0]);
  if (!m) return;
  double values[kModelEntryValues] = {};
  // Unlike drawing, the texture is kept in place, so it lands at values[5]; a cylinder's 11
  // arguments fill values[0..9].
  for (int i = 1; i < argc; ++i) values[i - 1] = A(i);
  if (Kind == kModelCylinder || Kind == kModelCone) {
    // For cylinder and cone, args 9 and 10 (values 8 and 9) are replaced by the flag as 0 or 1 and
    // the integer steps.
    values[8] = ArgBool(args[9]) ? 1 : 0;
    values[9] = ArgInt32(args[10]);
  } else if (Kind == kModelEllipsoid) {
    // The ellipsoid's steps come from args[9], its last argument, and are stored in values[8].
    values[8] = ArgInt32(args[9]);
  }
  // The entry holds one value per argument after the model index.
  m->Add(Kind, values, argc - 1);
}

#undef A
#undef FN

// One registration row: the script-visible name, its handler and the argument count handed to
// RegisterFunction.
struct RD3dFunction {
  const char* name;
  FunctionHandler handler;
  int argc;
};

// Each row's count must cover what its handler reads; for example
// F_D3dModelVertexOf<kModelVertexColor> reads args[0..5], so it is registered with 6.
const RD3dFunction kD3dFunctions[] = {
    {"d3d_start", &F_D3dStart, 0},
    {"d3d_end", &F_D3dEnd, 0},
    {"d3d_set_perspective", &F_D3dSetPerspective, 1},
    {"d3d_set_hidden", &F_D3dSetHidden, 1},
    {"d3d_set_depth", &F_D3dSetDepth, 1},
    {"d3d_set_lighting", &F_D3dSetLighting, 1},
    {"d3d_set_shading", &F_D3dSetShading, 1},
    {"d3d_set_culling", &F_D3dSetCulling, 1},
    {"d3d_set_fog", &F_D3dSetFog, 4},
    {"d3d_primitive_begin", &F_D3dPrimitiveBegin, 1},
    {"d3d_primitive_begin_texture", &F_D3dPrimitiveBeginTexture, 2},
    {"d3d_primitive_end", &F_D3dPrimitiveEnd, 0},
    {"d3d_vertex", &F_D3dVertexOf<kModelVertex>, 3},
    {"d3d_vertex_color", &F_D3dVertexOf<kModelVertexColor>, 5},
    {"d3d_vertex_texture", &F_D3dVertexOf<kModelVertexTexture>, 5},
    {"d3d_vertex_texture_color", &F_D3dVertexOf<kModelVertexTextureColor>, 7},
    {"d3d_vertex_normal", &F_D3dVertexOf<kModelVertexNormal>, 6},
    {"d3d_vertex_normal_color", &F_D3dVertexOf<kModelVertexNormalColor>, 8},
    {"d3d_vertex_normal_texture", &F_D3dVertexOf<kModelVertexNormalTexture>, 8},
    {"d3d_vertex_normal_texture_color", &F_D3dVertexOf<kModelVertexNormalTextureColor>, 10},
    {"d3d_draw_block", &F_D3dDrawOf<kModelBlock>, 9},
    {"d3d_draw_cylinder", &F_D3dDrawOf<kModelCylinder>, 11},
    {"d3d_draw_cone", &F_D3dDrawOf<kModelCone>, 11},
    {"d3d_draw_ellipsoid", &F_D3dDrawOf<kModelEllipsoid>, 10},
    {"d3d_draw_wall", &F_D3dDrawOf<kModelWall>, 9},
    {"d3d_draw_floor", &F_D3dDrawOf<kModelFloor>, 9},
    {"d3d_set_projection", &F_D3dSetProjection, 9},
    {"d3d_set_projection_ext", &F_D3dSetProjectionExt, 13},
    {"d3d_set_projection_ortho", &F_D3dSetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", &F_D3dSetProjectionPerspective, 5},
    {"d3d_transform_set_identity", &F_D3dTransformSetIdentity, 0},
    {"d3d_transform_set_translation", &F_D3dTransformSetTranslation, 3},
    {"d3d_transform_set_scaling", &F_D3dTransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", &F_D3dTransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", &F_D3dTransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", &F_D3dTransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", &F_D3dTransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", &F_D3dTransformAddTranslation, 3},
    {"d3d_transform_add_scaling", &F_D3dTransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", &F_D3dTransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", &F_D3dTransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", &F_D3dTransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", &F_D3dTransformAddRotationAxis, 4},
    {"d3d_transform_stack_clear", &F_D3dTransformStackClear, 0},
    {"d3d_transform_stack_empty", &F_D3dTransformStackEmpty, 0},
    {"d3d_transform_stack_push", &F_D3dTransformStackPush, 0},
    {"d3d_transform_stack_pop", &F_D3dTransformStackPop, 0},
    {"d3d_transform_stack_top", &F_D3dTransformStackTop, 0},
    {"d3d_transform_stack_discard", &F_D3dTransformStackDiscard, 0},
    {"d3d_light_define_direction", &F_D3dLightDefineDirection, 5},
    {"d3d_light_define_point", &F_D3dLightDefinePoint, 6},
    {"d3d_light_enable", &F_D3dLightEnable, 2},
    {"d3d_model_create", &F_D3dModelCreate, 0},
    {"d3d_model_destroy", &F_D3dModelDestroy, 1},
    {"d3d_model_clear", &F_D3dModelClear, 1},
    {"d3d_model_load", &F_D3dModelLoad, 2},
    {"d3d_model_save", &F_D3dModelSave, 2},
    {"d3d_model_draw", &F_D3dModelDraw, 5},
    {"d3d_model_primitive_begin", &F_D3dModelPrimitiveBegin, 2},
    {"d3d_model_primitive_end", &F_D3dModelPrimitiveEnd, 1},
    {"d3d_model_vertex", &F_D3dModelVertexOf<kModelVertex>, 4},
    {"d3d_model_vertex_color", &F_D3dModelVertexOf<kModelVertexColor>, 6},
    {"d3d_model_vertex_texture", &F_D3dModelVertexOf<kModelVertexTexture>, 6},
    {"d3d_model_vertex_texture_color", &F_D3dModelVertexOf<kModelVertexTextureColor>, 8},
    {"d3d_model_vertex_normal", &F_D3dModelVertexOf<kModelVertexNormal>, 7},
    {"d3d_model_vertex_normal_color", &F_D3dModelVertexOf<kModelVertexNormalColor>, 9},
    {"d3d_model_vertex_normal_texture", &F_D3dModelVertexOf<kModelVertexNormalTexture>, 9},
    {"d3d_model_vertex_normal_texture_color", &F_D3dModelVertexOf<kModelVertexNormalTextureColor>,
     11},
    {"d3d_model_block", &F_D3dModelShapeOf<kModelBlock>, 9},
    {"d3d_model_cylinder", &F_D3dModelShapeOf<kModelCylinder>, 11},
    {"d3d_model_cone", &F_D3dModelShapeOf<kModelCone>, 11},
    {"d3d_model_ellipsoid", &F_D3dModelShapeOf<kModelEllipsoid>, 10},
    {"d3d_model_wall", &F_D3dModelShapeOf<kModelWall>, 9},
    {"d3d_model_floor", &F_D3dModelShapeOf<kModelFloor>, 9},
};
// Adding or removing a row fails the build until this count is changed to match.
static_assert(std::size(kD3dFunctions) == 74);

}  // namespace

void RegisterD3dFunctions() {
  // Names are registered in the table's order, one call per row.
  for (const RD3dFunction& f : kD3dFunctions) RegisterFunction(f.name, f.handler, f.argc);
}
