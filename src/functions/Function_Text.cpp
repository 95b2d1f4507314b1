// The text family of built-in functions: the current font and alignment,
// measuring strings, drawing text in its plain, extended, transformed and
// coloured forms, and the font resources (adding fonts from typefaces or
// sprites, replacing, deleting and inspecting them).
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Format.h"
#include "code/Code_Function.h"
#include "data/Font_Class.h"
#include "data/Sprite_Main.h"
#include "functions/Function_Families.h"
#include "graphics/Graphics_Text.h"

namespace {

// Same handler signature as the other families, so these functions can be stored in the table
// below.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

#define A(i) ArgReal(args[i])
#define I(i) ArgInt32(args[i])
#define C(i) ArgInt64(args[i])

// The drawn text: a real is written as `string` writes it (2.5 as 2.50).
std::string Shown(const RValue& v) {
  // A string argument is drawn as its text. Any other value is formatted from its real field.
  return v.IsString() ? std::string(ArgString(v)) : RealToString(v.real);
}

// ---- Current font and alignment ------------------------------------------------

FN(F_DrawSetFont) { TextSetFont(I(0)); }
FN(F_DrawSetHalign) { TextSetHalign(I(0)); }
FN(F_DrawSetValign) { TextSetValign(I(0)); }

// ---- Measuring -----------------------------------------------------------------

FN(F_StringWidth) { result.SetReal(TextStringWidth(ArgString(args[0]), -1, -1)); }
FN(F_StringHeight) { result.SetReal(TextStringHeight(ArgString(args[0]), -1, -1)); }
// The plain forms pass -1 for both extra arguments. The _ext forms take them from args 1 and 2.
FN(F_StringWidthExt) { result.SetReal(TextStringWidth(ArgString(args[0]), I(1), I(2))); }
FN(F_StringHeightExt) { result.SetReal(TextStringHeight(ArgString(args[0]), I(1), I(2))); }

// ---- Drawing -------------------------------------------------------------------

FN(F_DrawText) { DrawText(Shown(args[2]), -1, -1, A(0), A(1)); }
// Arguments are x, y, then the text in args[2]. The _ext form adds the two extra integers in
// args[3] and args[4], and plain draw_text passes -1 for both.
FN(F_DrawTextExt) { DrawText(Shown(args[2]), I(3), I(4), A(0), A(1)); }
// The three reals after the text, args[3]..args[5], go to DrawTextTransformed.
FN(F_DrawTextTransformed) {
  DrawTextTransformed(Shown(args[2]), -1, -1, A(0), A(1), A(3), A(4), A(5));
}
// Here the extra integers come first, in args[3] and args[4], so the transform reals move to
// args[5]..args[7].
FN(F_DrawTextExtTransformed) {
  DrawTextTransformed(Shown(args[2]), I(3), I(4), A(0), A(1), A(5), A(6), A(7));
}
FN(F_DrawTextColor) {
  // The four 64-bit colours in args[3]..args[6] are followed by the alpha in args[7].
  DrawTextColor(Shown(args[2]), -1, -1, A(0), A(1), C(3), C(4), C(5), C(6), A(7));
}
FN(F_DrawTextTransformedColor) {
  // Three transform reals, then four colours, then the alpha in args[10].
  DrawTextTransformedColor(Shown(args[2]), -1, -1, A(0), A(1), A(3), A(4), A(5), C(6), C(7), C(8),
                           C(9), A(10));
}
// The two extra integers push the four colours to args[5]..args[8] and the alpha to args[9].
FN(F_DrawTextExtColor) {
  DrawTextColor(Shown(args[2]), I(3), I(4), A(0), A(1), C(5), C(6), C(7), C(8), A(9));
}
// The full form has thirteen arguments: text and position, two integers, three transform reals,
// four colours, and the alpha in args[12].
FN(F_DrawTextExtTransformedColor) {
  DrawTextTransformedColor(Shown(args[2]), I(3), I(4), A(0), A(1), A(5), A(6), A(7), C(8), C(9),
                           C(10), C(11), A(12));
}

// ---- Font resources ------------------------------------------------------------

void Flag(RValue& result, const CFont* f, bool value) { result.SetReal(f ? (value ? 1 : 0) : -1); }

FN(F_FontExists) { result.SetReal(FontStore().Exists(I(0)) ? 1 : 0); }
// A missing font gives "" with no message. The same handler is registered as both font_name and
// font_get_name.
FN(F_FontName) {
  result.SetString(RString(FontStore().Exists(I(0)) ? FontStore().Name(I(0)) : std::string()));
}
// The typeface name stored in the font. It gives "" when GetFont finds nothing.
FN(F_FontGetFontname) {
  const CFont* f = GetFont(I(0));
  result.SetString(RString(f ? f->font_name : std::string()));
}
// Missing fonts give -1 here and in the first and last getters.
FN(F_FontGetSize) {
  const CFont* f = GetFont(I(0));
  result.SetReal(f ? f->size : -1);
}
FN(F_FontGetBold) {
  const CFont* f = GetFont(I(0));
  // The f && guard keeps the field read off a null font. Flag then turns null into -1, and
  // otherwise gives 1 or 0.
  Flag(result, f, f && f->bold);
}
FN(F_FontGetItalic) {
  const CFont* f = GetFont(I(0));
  Flag(result, f, f && f->italic);
}
// The first and last character codes of the font. Each gives -1 when GetFont finds nothing.
FN(F_FontGetFirst) {
  const CFont* f = GetFont(I(0));
  result.SetReal(f ? f->first : -1);
}
FN(F_FontGetLast) {
  const CFont* f = GetFont(I(0));
  result.SetReal(f ? f->last : -1);
}
// Typeface name, size, bold, italic, then two integers. The answer is whatever FontAddFromFont
// returns.
FN(F_FontAdd) {
  result.SetReal(FontAddFromFont(std::string(ArgString(args[0])), I(1), ArgBool(args[2]),
                                 ArgBool(args[3]), I(4), I(5)));
}
FN(F_FontAddSprite) {
  // A missing sprite is reported, and the answer is -1 instead of calling FontAddFromSprite.
  if (!SpriteStore().Exists(I(0))) {
    ReportActionError("Trying to create font from non-existing sprite.", false);
    result.SetReal(-1);
    return;
  }
  // The answer is whatever id FontAddFromSprite returns for the sprite in args[0].
  result.SetReal(FontAddFromSprite(I(0), I(1), ArgBool(args[2]), I(3)));
}
FN(F_FontReplace) {
  // A missing font is reported and the result is left unset.
  if (!FontStore().Exists(I(0))) {
    ReportActionError("Trying to replace non-existing font.", false);
    return;
  }
  // Same arguments as font_add, shifted one place by the font id. The answer is 1 or 0.
  result.SetReal(FontReplaceFromFont(I(0), std::string(ArgString(args[1])), I(2), ArgBool(args[3]),
                                     ArgBool(args[4]), I(5), I(6))
                     ? 1
                     : 0);
}
FN(F_FontReplaceSprite) {
  if (!FontStore().Exists(I(0))) {
    ReportActionError("Trying to replace non-existing font.", false);
    return;
  }
  // The font is checked first, then the sprite, so a missing font is the only message when both
  // are missing.
  if (!SpriteStore().Exists(I(1))) {
    ReportActionError("Trying to replace font from non-existing sprite.", false);
    return;
  }
  result.SetReal(FontReplaceFromSprite(I(0), I(1), I(2), ArgBool(args[3]), I(4)) ? 1 : 0);
}
FN(F_FontDelete) {
  // Whether the font existed is known only from FontDelete's return value. A false result is
  // reported.
  if (!FontDelete(I(0))) ReportActionError("Trying to delete non-existing font.", false);
}

// One table entry: the function name, its handler, and the argument count.
struct RTextFunction {
  const char* name;
  FunctionHandler handler;
  int argc;
};

// The two font_name entries share one handler. Each count is the highest args index its handler
// reads, plus one.
const RTextFunction kTextFunctions[] = {
    {"draw_set_font", &F_DrawSetFont, 1},
    {"draw_set_halign", &F_DrawSetHalign, 1},
    {"draw_set_valign", &F_DrawSetValign, 1},
    {"string_width", &F_StringWidth, 1},
    {"string_height", &F_StringHeight, 1},
    {"string_width_ext", &F_StringWidthExt, 3},
    {"string_height_ext", &F_StringHeightExt, 3},
    {"draw_text", &F_DrawText, 3},
    {"draw_text_ext", &F_DrawTextExt, 5},
    {"draw_text_transformed", &F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", &F_DrawTextExtTransformed, 8},
    {"draw_text_color", &F_DrawTextColor, 8},
    {"draw_text_transformed_color", &F_DrawTextTransformedColor, 11},
    {"draw_text_ext_color", &F_DrawTextExtColor, 10},
    {"draw_text_ext_transformed_color", &F_DrawTextExtTransformedColor, 13},
    {"font_exists", &F_FontExists, 1},
    {"font_name", &F_FontName, 1},
    {"font_get_name", &F_FontName, 1},
    {"font_get_fontname", &F_FontGetFontname, 1},
    {"font_get_size", &F_FontGetSize, 1},
    {"font_get_bold", &F_FontGetBold, 1},
    {"font_get_italic", &F_FontGetItalic, 1},
    {"font_get_first", &F_FontGetFirst, 1},
    {"font_get_last", &F_FontGetLast, 1},
    {"font_add", &F_FontAdd, 6},
    {"font_add_sprite", &F_FontAddSprite, 4},
    {"font_replace", &F_FontReplace, 7},
    {"font_replace_sprite", &F_FontReplaceSprite, 5},
    {"font_delete", &F_FontDelete, 1},
};

}  // namespace

// Registers the table entries in order.
void RegisterTextFunctions() {
  for (const RTextFunction& f : kTextFunctions) RegisterFunction(f.name, f.handler, f.argc);
}
