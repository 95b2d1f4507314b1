// The writer of font records (tools/pack), the counterpart of the font
// reader: a font made with the runner's own CFont (a typeface rendered by the
// platform's engine, or a record read back from a game) written as stored.
#pragma once

#include <string>

class CFont;
class GameWriter;

// Appends a font record to the game's fonts section; returns its index.
int AddFont(GameWriter& game, std::string name, const CFont& font);
