/*
 * Serialises a PackBackground: version, size, flags and has_image, then the picture when there is
 * one. AddBackground writes into a fresh stream and appends it to the backgrounds section.
 */
#include "pack/Pack_Background.h"

#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

void WriteBackground(CStream& out, const PackBackground& b) {
  out.WriteInt(b.version);
  out.WriteInt(b.width);
  out.WriteInt(b.height);
  out.WriteBool(b.transparent);
  out.WriteBool(b.smooth);
  out.WriteBool(b.preload);
  out.WriteBool(b.has_image);
  // Without an image the record ends here, and image_width, image_height and pixels are not
  // written.
  if (!b.has_image) return;
  // A fixed 540 and a true flag come before the picture's size and its compressed pixels.
  out.WriteInt(540);
  out.WriteBool(true);
  out.WriteInt(b.image_width);
  out.WriteInt(b.image_height);
  out.WriteCompressedBlock(b.pixels.data(), b.pixels.size());
}

int AddBackground(GameWriter& game, std::string name, const PackBackground& background) {
  CStream record;
  WriteBackground(record, background);
  return game.AddRecord(GameSection::Backgrounds, std::move(name), record);
}
