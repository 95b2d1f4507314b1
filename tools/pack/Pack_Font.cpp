/*
 * Writes a CFont into a fresh record through its own WriteTo and appends it to the fonts section.
 */
#include "pack/Pack_Font.h"

#include "data/Font_Class.h"
#include "data/Support_Stream.h"
#include "pack/Pack_Game.h"

int AddFont(GameWriter& game, std::string name, const CFont& font) {
  CStream record;
  font.WriteTo(record);
  return game.AddRecord(GameSection::Fonts, std::move(name), record);
}
