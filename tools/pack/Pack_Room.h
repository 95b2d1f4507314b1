// The writer of room records (tools/pack), the counterpart of the room reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;
class GameWriter;

struct PackLayer {
  bool visible = false, foreground = false;
  std::int32_t background = -1;
  std::int32_t x = 0, y = 0;
  bool htiled = true, vtiled = true;
  std::int32_t hspeed = 0, vspeed = 0;
  bool stretch = false;
};

struct PackView {
  bool visible = false;
  std::int32_t xview = 0, yview = 0, wview = 640, hview = 480;
  std::int32_t xport = 0, yport = 0, wport = 640, hport = 480;
  std::int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1, object = -1;
};

struct PackInstance {
  std::int32_t x = 0, y = 0;
  std::int32_t object = 0;
  std::int32_t id = 0;
  std::string creation_code;
};

struct PackTile {
  std::int32_t x = 0, y = 0, background = -1;
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  std::int32_t depth = 0, id = 0;
};

struct PackRoom {
  std::int32_t version = 541;
  std::string caption;
  std::int32_t width = 640, height = 480, speed = 30;
  bool persistent = false;
  std::int32_t background_color = 12632256;
  bool show_background_color = true;
  std::string creation_code;
  std::vector<PackLayer> layers = std::vector<PackLayer>(8);
  bool views_enabled = false;
  std::vector<PackView> views = std::vector<PackView>(8);
  std::vector<PackInstance> instances;
  std::vector<PackTile> tiles;
};

void WriteRoom(CStream& out, const PackRoom& room);
// Appends a room record to the game's rooms section; returns its index.
int AddRoom(GameWriter& game, std::string name, const PackRoom& room);
