// 3D scenes drawn by whole games run headless: depth ordering under a
// perspective camera, lights, fog, 2D drawing at a depth under the
// orthographic camera, and models recorded, saved and loaded.
#include <gtest/gtest.h>

#include <string>

#include "data/Bitmap_Class.h"
#include "data/Sprite_Class.h"
#include "golden/Golden_Frames.h"
#include "pack/Pack_Game.h"
#include "pack/Pack_Object.h"
#include "pack/Pack_Room.h"
#include "pack/Pack_Sprite.h"

namespace {

CBitmap32 Checker(int size, int cell, std::uint32_t a, std::uint32_t b) {
  CBitmap32 image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.At(x, y) = ((x / cell + y / cell) % 2) ? b : a;
  return image;
}

// Two 32 x 32 checker sprites whose textures the scenes use: spr_grey
// (white and grey) and spr_warm (orange and dark red).
void AddTextures(GameWriter& game) {
  const struct {
    const char* name;
    std::uint32_t a, b;
  } pictures[] = {{"spr_grey", 0xFFFFFFFFu, 0xFF808080u}, {"spr_warm", 0xFFFFA040u, 0xFF802010u}};
  for (const auto& p : pictures) {
    CSprite sprite;
    sprite.width = sprite.height = 32;
    sprite.transparent = false, sprite.precise = false;
    sprite.images.push_back(Checker(32, 8, p.a, p.b));
    PackSprite(game, p.name, sprite);
  }
}

// The frame of step 1 of a 320 x 240 room holding one instance that runs
// create_code when created and draw_code to draw.
CBitmap32 CaptureScene(const std::string& create_code, const std::string& draw_code) {
  GameWriter game;
  AddTextures(game);
  PackObject painter;
  painter.events.push_back({0, 0, {PackCodeAction(create_code)}});
  painter.events.push_back({8, 0, {PackCodeAction(draw_code)}});
  PackRoom room;
  room.width = 320, room.height = 240;
  room.background_color = 0x302010;
  room.instances = {{0, 0, AddObject(game, "painter", painter), 100001, ""}};
  AddRoom(game, "room", room);
  return golden::CaptureGame(game, 1);
}

const char* kStart =
    "d3d_start(); grey = sprite_get_texture(spr_grey, 0); warm = sprite_get_texture(spr_warm, 0);";
// A camera above and behind the origin looking at it, z up.
const char* kCamera =
    "d3d_set_projection_ext(0, -160, 90, 0, 0, 10, 0, 0, 1, 60, 320 / 240, 1, 2000);"
    "draw_set_color(c_white);";

// A near block drawn first still hides the far one behind it; the floor
// repeats its texture four times each way.
TEST(GoldenD3d, TexturedBlockAndFloorOrderedByDepth) {
  const std::string draw = std::string(kCamera) +
                           "d3d_draw_block(-20, -60, 0, 20, -20, 40, warm, 1, 1);"
                           "d3d_draw_block(-50, 20, 0, 50, 60, 70, grey, 2, 2);"
                           "d3d_draw_floor(-100, -100, 0, 100, 100, 0, grey, 4, 4);";
  golden::ExpectMatchesGolden("d3d_block_floor", CaptureScene(kStart, draw));
}

// A white ellipsoid lit by a red light shining from the left and a blue
// point light on the right just above it.
TEST(GoldenD3d, EllipsoidUnderADirectionalAndAPointLight) {
  const std::string draw = std::string(kCamera) +
                           "d3d_set_lighting(true);"
                           "d3d_light_define_direction(0, 1, 0.3, -0.5, c_red);"
                           "d3d_light_enable(0, true);"
                           "d3d_light_define_point(1, 70, -40, 50, 200, c_blue);"
                           "d3d_light_enable(1, true);"
                           "d3d_draw_ellipsoid(-50, -50, 0, 50, 50, 70, -1, 1, 1, 32);";
  golden::ExpectMatchesGolden("d3d_lit_ellipsoid", CaptureScene(kStart, draw));
}

// Walls ever further away fade into grey fog between 150 and 500.
TEST(GoldenD3d, FogFadesDistantWalls) {
  const std::string draw =
      std::string(kCamera) +
      "d3d_set_fog(true, c_gray, 150, 500);"
      "for (i = 0; i < 6; i += 1)"
      "  d3d_draw_wall(-140 + i * 50, -40 + i * 80, 0, -100 + i * 50, -40 + i * 80, "
      "                60, warm, 1, 1);";
  golden::ExpectMatchesGolden("d3d_fog_walls", CaptureScene(kStart, draw));
}

// Under the orthographic camera 2D drawing keeps its place on the screen and
// the depth orders it: the red square drawn first at depth -10 stays in
// front of the blue one drawn after it at depth 10, and a textured quad at
// depth 0 lies between them.
TEST(GoldenD3d, OrthographicCameraWith2DDrawingAtADepth) {
  const std::string draw =
      "d3d_set_projection_ortho(0, 0, 320, 240, 0);"
      "d3d_set_depth(-10); draw_set_color(c_red); draw_rectangle(40, 40, 160, 160, false);"
      "d3d_set_depth(10); draw_set_color(c_blue); draw_rectangle(100, 100, 260, 200, false);"
      "d3d_set_depth(0); draw_sprite_stretched(spr_grey, 0, 120, 20, 120, 120);";
  golden::ExpectMatchesGolden("d3d_ortho_depth", CaptureScene(kStart, draw));
}

// One model of a block and a coloured triangle, drawn at two positions.
const char* kRecordModel =
    "m = d3d_model_create();"
    "d3d_model_block(m, -15, -15, 0, 15, 15, 30, 1, 1);"
    "d3d_model_primitive_begin(m, pr_trianglelist);"
    "d3d_model_vertex_color(m, -20, 0, 40, c_yellow, 1);"
    "d3d_model_vertex_color(m, 20, 0, 40, c_lime, 1);"
    "d3d_model_vertex_color(m, 0, 0, 70, c_fuchsia, 1);"
    "d3d_model_primitive_end(m);";
const char* kDrawModelTwice =
    "d3d_model_draw(m, -50, 0, 0, warm); d3d_model_draw(m, 50, 20, 0, grey);";

TEST(GoldenD3d, ModelRecordedInCodeDrawnTwice) {
  golden::ExpectMatchesGolden(
      "d3d_model_twice",
      CaptureScene(std::string(kStart) + kRecordModel, std::string(kCamera) + kDrawModelTwice));
}

// The same model saved, loaded into a new model and drawn: the same frame.
TEST(GoldenD3d, ModelSavedAndLoadedDrawsTheSame) {
  const std::string create = std::string(kStart) + kRecordModel +
                             "file = temp_directory + '/model.d3d';"
                             "if (!d3d_model_save(m, file)) show_error('save failed', true);"
                             "d3d_model_destroy(m); m = d3d_model_create();"
                             "if (!d3d_model_load(m, file)) show_error('load failed', true);";
  golden::ExpectMatchesGolden("d3d_model_twice",
                              CaptureScene(create, std::string(kCamera) + kDrawModelTwice));
}

}  // namespace
