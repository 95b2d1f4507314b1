// The writer of background records (tools/pack), the counterpart of the
// background reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CStream;
class GameWriter;

struct PackBackground {
  std::int32_t version = 543;
  std::int32_t width = 0, height = 0;
  bool transparent = false, smooth = false, preload = false;
  bool has_image = false;
  // The picture: its size and width × height pixels of four bytes (blue,
  // green, red, alpha), written in the stored picture form.
  std::int32_t image_width = 0, image_height = 0;
  std::vector<std::uint8_t> pixels;
};

void WriteBackground(CStream& out, const PackBackground& background);
// Appends a background record to the game's backgrounds section; returns its index.
int AddBackground(GameWriter& game, std::string name, const PackBackground& background);
