/*
 * Builds a script record by writing the code as one string, scrambling it with the fixed script
 * seed, compressing it, and appending it to the scripts section.
 */
#include "pack/Pack_Script.h"

#include <utility>

#include "pack/Pack_Game.h"

CStream ScriptRecord(std::string_view code) {
  CStream text;
  text.WriteString(code);
  ScrambleFlat(text, kScriptScrambleSeed, 0, 0);
  CStream record;
  record.WriteInt(400);
  record.WriteCompressedBlock(text);
  return record;
}

int AddScript(GameWriter& game, std::string name, std::string_view code) {
  return game.AddRecord(GameSection::Scripts, std::move(name), ScriptRecord(code));
}
