// 3D mode on the off-screen device: the camera and rotation matrices against
// hand-worked values, the world transform's order and its stack, the mode
// switch and drawing depth, the shapes' vertex lists, and models recorded,
// drawn, saved and loaded through the game's functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "platform/Platform_Matrix.h"
#include "platform/Platform_Render.h"
#include "support/Encore_Process.h"

namespace {

RValue Call(const char* name, std::vector<RValue> a) {
  const int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  if (id < 0) return RValue();
  EXPECT_EQ(BuiltinFunction(id).argc, int(a.size())) << name;
  RValue result;
  BuiltinFunction(id).handler(nullptr, nullptr, int(a.size()), result, a.data());
  return result;
}
double Fn(const char* name, std::vector<double> args = {}) {
  std::vector<RValue> a;
  for (double v : args) a.push_back(RValue::Real(v));
  return Call(name, a).real;
}

void ExpectMatrix(const RMatrix& got, const float (&want)[4][4], const char* what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want[i][j], 1e-5) << what << " " << i << j;
}

void ExpectPoint(RVector3 got, RVector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

TEST(D3dMatrix, CameraMatricesMatchHandWorkedValues) {
  // Eye at (0, 0, -10) looking at the origin: the view only moves z by 10.
  ExpectMatrix(MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}),
               {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}}, "look-at ahead");
  // Eye at (5, 0, 0) looking along -x: view x is world z, view z is world -x.
  ExpectMatrix(MatrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0}),
               {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 5, 1}}, "look-at from +x");
  // 90 degrees, aspect 2, planes 1 and 101: y scale cot 45 = 1, x scale 1/2,
  // z scale 101/100, z offset -101/100.
  ExpectMatrix(MatrixPerspectiveFovLH(float(M_PI / 2), 2, 1, 101),
               {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0}}, "fov");
  ExpectMatrix(MatrixOrthoLH(200, 100, 1, 11),
               {{0.01f, 0, 0, 0}, {0, 0.02f, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, -0.1f, 1}}, "ortho");
  // Near plane at depth 0, far plane at depth 1.
  const RMatrix p = MatrixPerspectiveFovLH(float(M_PI / 3), 1, 2, 50);
  EXPECT_NEAR(MatrixTransformPoint(p, {0, 0, 2}).z, 0, 1e-6);
  EXPECT_NEAR(MatrixTransformPoint(p, {0, 0, 50}).z, 1, 1e-6);
}

TEST(D3dMatrix, RotationsTurnAsTheGameSees) {
  const float s = float(std::sqrt(0.5));
  // z by 90: x' = x cos + y sin, y' = -x sin + y cos.
  ExpectPoint(MatrixTransformPoint(D3dRotationZ(90), {1, 0, 0}), {0, -1, 0}, "z");
  ExpectPoint(MatrixTransformPoint(D3dRotationZ(45), {1, 0, 0}), {s, -s, 0}, "z 45");
  // x by 90: y' = y cos + z sin, z' = -y sin + z cos.
  ExpectPoint(MatrixTransformPoint(D3dRotationX(90), {0, 1, 0}), {0, 0, -1}, "x");
  // y by 90: x' = x cos - z sin, z' = x sin + z cos.
  ExpectPoint(MatrixTransformPoint(D3dRotationY(90), {1, 0, 0}), {0, 0, 1}, "y");
  // About an axis: the named axes agree with their own rotations, whatever
  // the axis's length, and a diagonal turns its neighbours into each other.
  EXPECT_EQ(D3dRotationAxis(0, 0, 3, 30), D3dRotationAxis(0, 0, 1, 30));
  ExpectMatrix(D3dRotationAxis(0, 0, 2, 30), D3dRotationZ(30).m, "axis z");
  ExpectMatrix(D3dRotationAxis(1, 0, 0, 70), D3dRotationX(70).m, "axis x");
  ExpectMatrix(D3dRotationAxis(0, 5, 0, -20), D3dRotationY(-20).m, "axis y");
  ExpectPoint(MatrixTransformPoint(D3dRotationAxis(1, 1, 1, 120), {1, 0, 0}), {0, 0, 1}, "diag");
  EXPECT_EQ(D3dRotationAxis(0, 0, 0, 45), MatrixIdentity());
}

class D3dDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(DisplayCreateDevice(64, 64, false)); }
  static void TearDownTestSuite() {
    D3dSetMode(false);
    DisplayReleaseDevice();
  }
  void SetUp() override {
    DrawResetState();
    Fn("d3d_transform_set_identity");
    Fn("d3d_transform_stack_clear");
  }
  static RMatrix World() { return RenderDevice().Transform(RTransform::World); }
};

TEST_F(D3dDevice, WorldTransformsApplyInTheOrderGiven) {
  Fn("d3d_transform_add_rotation_z", {90});
  Fn("d3d_transform_add_translation", {100, 0, 0});
  ExpectPoint(MatrixTransformPoint(World(), {1, 0, 0}), {100, -1, 0}, "turn, then move");
  Fn("d3d_transform_set_translation", {100, 0, 0});
  Fn("d3d_transform_add_rotation_z", {90});
  ExpectPoint(MatrixTransformPoint(World(), {1, 0, 0}), {0, -101, 0}, "move, then turn");
  Fn("d3d_transform_set_scaling", {2, 3, 4});
  Fn("d3d_transform_add_rotation_axis", {0, 0, 1, 180});
  ExpectPoint(MatrixTransformPoint(World(), {1, 1, 1}), {-2, -3, 4}, "scale, then turn");
}

TEST_F(D3dDevice, TransformStackHoldsAThousandAndOneMatrices) {
  EXPECT_EQ(Fn("d3d_transform_stack_empty"), 1);
  EXPECT_EQ(Fn("d3d_transform_stack_pop"), 0);
  EXPECT_EQ(Fn("d3d_transform_stack_top"), 0);
  EXPECT_EQ(Fn("d3d_transform_stack_discard"), 0);
  for (int i = 0; i < kTransformStackSlots; ++i) {
    Fn("d3d_transform_set_translation", {double(i), 0, 0});
    ASSERT_EQ(Fn("d3d_transform_stack_push"), 1) << i;
  }
  EXPECT_EQ(Fn("d3d_transform_stack_push"), 0);
  EXPECT_EQ(Fn("d3d_transform_stack_empty"), 0);
  // Top leaves the stack as it is; pop takes the top off; discard drops it.
  Fn("d3d_transform_set_identity");
  EXPECT_EQ(Fn("d3d_transform_stack_top"), 1);
  EXPECT_EQ(World().m[3][0], 1000);
  EXPECT_EQ(Fn("d3d_transform_stack_pop"), 1);
  EXPECT_EQ(World().m[3][0], 1000);
  EXPECT_EQ(Fn("d3d_transform_stack_discard"), 1);
  EXPECT_EQ(Fn("d3d_transform_stack_pop"), 1);
  EXPECT_EQ(World().m[3][0], 998);
  // Three slots are free again.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Fn("d3d_transform_stack_push"), 1);
  EXPECT_EQ(Fn("d3d_transform_stack_push"), 0);
  Fn("d3d_transform_stack_clear");
  EXPECT_EQ(Fn("d3d_transform_stack_empty"), 1);
}

TEST_F(D3dDevice, ModeSwitchResetsOnlyOnChangeAndBoundsTheDepth) {
  const int surface = SurfaceCreate(8, 8);
  ASSERT_TRUE(SurfaceExists(surface));
  EXPECT_EQ(Fn("d3d_start"), 1);
  EXPECT_FALSE(SurfaceExists(surface));  // the reset freed it
  EXPECT_TRUE(g_display.mode_3d && g_display.perspective && g_display.hidden);
  EXPECT_TRUE(RenderDevice().Raster().depth_test);
  const int kept = SurfaceCreate(8, 8);
  EXPECT_EQ(Fn("d3d_start"), 1);
  EXPECT_TRUE(SurfaceExists(kept));  // no second reset
  const std::pair<double, double> depths[] = {
      {20000, 16000}, {-20000, -16000}, {123.5, 123.5}, {std::nan(""), 0}};
  for (auto [given, want] : depths) {
    Fn("d3d_set_depth", {given});
    EXPECT_EQ(DrawDepth(), want) << given;
  }
  Fn("d3d_set_depth", {50});
  EXPECT_EQ(Fn("d3d_end"), 1);
  EXPECT_EQ(DrawDepth(), 0);
  Fn("d3d_set_depth", {50});
  EXPECT_EQ(DrawDepth(), 0);
  EXPECT_FALSE(g_display.mode_3d || g_display.perspective || g_display.hidden);
  EXPECT_FALSE(RenderDevice().Raster().depth_test);
  SurfaceFree(kept);
}

TEST_F(D3dDevice, VertexListTakesDefaultsAndStopsAtItsLimit) {
  Call("draw_set_color", {RValue::Real(0x0000FF)});
  Fn("d3d_primitive_begin", {4});
  Fn("d3d_vertex", {1, 2, 3});
  Fn("d3d_vertex_normal_texture_color", {4, 5, 6, 0, 1, 0, 0.25, 0.75, 0x00FF00, 0.5});
  ASSERT_EQ(D3dVertexCount(), 2);
  const RVertex& a = D3dVertexAt(0);
  EXPECT_EQ(a.color, 0xFFFF0000u);
  EXPECT_EQ(a.nx + a.ny + a.nz + a.u + a.v, 0);
  const RVertex& b = D3dVertexAt(1);
  EXPECT_EQ(b.color, 0x8000FF00u);
  EXPECT_EQ(b.ny, 1);
  EXPECT_EQ(b.u, 0.25f);
  EXPECT_EQ(b.v, 0.75f);
  for (int i = 0; i < 1200; ++i) Fn("d3d_vertex", {0, 0, 0});
  EXPECT_EQ(D3dVertexCount(), kD3dVertexMax);
}

TEST_F(D3dDevice, ShapesDrawTheirStepsAndKeepTheRepeatSetting) {
  CRenderDevice& d = RenderDevice();
  const auto vertices_of = [&](const char* name, std::vector<double> args) {
    d.Flush();
    const std::uint64_t before = d.Counters().vertices;
    Fn(name, args);
    d.Flush();
    return d.Counters().vertices - before;
  };
  // Open cylinders: one strip of 2 (n + 1) vertices, 2 n triangles.
  EXPECT_EQ(vertices_of("d3d_draw_cylinder", {0, 0, 0, 10, 10, 10, -1, 1, 1, 0, 2}), 3u * 6);
  EXPECT_EQ(D3dVertexCount(), 8);
  EXPECT_EQ(vertices_of("d3d_draw_cylinder", {0, 0, 0, 10, 10, 10, -1, 1, 1, 0, 500}), 3u * 256);
  // Closed: a top and a bottom fan of n triangles each as well.
  EXPECT_EQ(vertices_of("d3d_draw_cylinder", {0, 0, 0, 10, 10, 10, -1, 1, 1, 1, 8}),
            3u * (16 + 8 + 8));
  // 24 steps: 12 bands, each a strip of 25 vertex pairs; the last ends at z1.
  EXPECT_EQ(vertices_of("d3d_draw_ellipsoid", {0, 0, 0, 10, 10, 20, -1, 1, 1, 24}), 3u * 12 * 48);
  EXPECT_EQ(D3dVertexCount(), 50);
  EXPECT_NEAR(D3dVertexAt(49).z, 0, 1e-4);
  EXPECT_EQ(vertices_of("d3d_draw_block", {0, 0, 0, 10, 10, 10, -1, 2, 3}), 3u * 12);
  EXPECT_EQ(D3dVertexAt(2).u, 2);  // the last face: (x1, y2, z2) at (H, V)
  EXPECT_EQ(D3dVertexAt(2).v, 3);
  for (bool repeat : {false, true}) {
    DisplaySetTextureRepeat(repeat);
    EXPECT_EQ(vertices_of("d3d_draw_wall", {5, 5, 0, 5, 5, 10, -1, 1, 1}), 0u);
    EXPECT_EQ(vertices_of("d3d_draw_floor", {0, 0, 0, 10, 10, 0, -1, 1, 1}), 6u);
    EXPECT_EQ(g_display.texture_repeat, repeat);
    EXPECT_EQ(d.Sampler().wrap, repeat);
  }
  DisplaySetTextureRepeat(false);
  // A wall's normal faces right of the line from its first to its second end.
  Fn("d3d_draw_wall", {0, 0, 0, 0, 10, 5, -1, 1, 1});
  EXPECT_EQ(D3dVertexAt(0).nx, 1);
  EXPECT_EQ(D3dVertexAt(0).ny, 0);
}

TEST_F(D3dDevice, ModelsRecordDrawSaveAndLoad) {
  const double m = Fn("d3d_model_create");
  Fn("d3d_model_primitive_begin", {m, 4});
  Fn("d3d_model_vertex", {m, 10, 20, 30});
  Fn("d3d_model_vertex_color", {m, 1, 2, 3, 255.4, 0.5});
  Fn("d3d_model_cylinder", {m, 0, 0, 0, 1, 1, 1, 2, 3, 0.7, 7.6});
  Fn("d3d_model_primitive_begin", {m, 4});
  Fn("d3d_model_vertex", {m, 10, 20, 30});
  // Drawn at (100, 0, 5): the vertex is moved by that much.
  Fn("d3d_model_draw", {m, 100, 0, 5, -1});
  ASSERT_EQ(D3dVertexCount(), 1);
  ExpectPoint({D3dVertexAt(0).x, D3dVertexAt(0).y, D3dVertexAt(0).z}, {110, 20, 35}, "moved");

  const std::string dir = encore_test::MakeScratchFolder();
  const std::string file = dir + "/model.d3d";
  EXPECT_EQ(Call("d3d_model_save", {RValue::Real(m), RValue::String(file)}).real, 1);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "100\r\n6\r\n"
            "0 4.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "2 10.0000 20.0000 30.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "3 1.0000 2.0000 3.0000 255.0000 0.5000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "11 0.0000 0.0000 0.0000 1.0000 1.0000 1.0000 2.0000 3.0000 1.0000 8.0000\r\n"
            "0 4.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "2 10.0000 20.0000 30.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n");

  const double n = Fn("d3d_model_create");
  EXPECT_EQ(n, m + 1);
  EXPECT_EQ(Call("d3d_model_load", {RValue::Real(n), RValue::String(file)}).real, 1);
  EXPECT_EQ(D3dModels().Find(int(n))->Count(), 6);
  // A damaged file or a missing one leaves the model empty.
  {
    std::ofstream out(file, std::ios::binary);
    out << "101\r\n0\r\n";
  }
  EXPECT_EQ(Call("d3d_model_load", {RValue::Real(n), RValue::String(file)}).real, 0);
  EXPECT_EQ(D3dModels().Find(int(n))->Count(), 0);
  std::remove(file.c_str());
  EXPECT_EQ(Call("d3d_model_load", {RValue::Real(m), RValue::String(file)}).real, 0);
  EXPECT_EQ(D3dModels().Find(int(m))->Count(), 0);
  // No model at the index: nothing happens and load and save answer false.
  Fn("d3d_model_destroy", {m});
  EXPECT_EQ(Call("d3d_model_save", {RValue::Real(m), RValue::String(file)}).real, 0);
  EXPECT_EQ(Call("d3d_model_load", {RValue::Real(m), RValue::String(file)}).real, 0);
  Fn("d3d_model_vertex", {m, 1, 2, 3});
  Fn("d3d_model_draw", {m, 0, 0, 0, -1});
  EXPECT_EQ(Fn("d3d_model_create"), m);
  Fn("d3d_model_destroy", {m});
  Fn("d3d_model_destroy", {n});
  rmdir(dir.c_str());
}

}  // namespace
