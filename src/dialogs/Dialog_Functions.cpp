// The functions that talk to the player: the message window (messages,
// questions, text and number input) and its style, pop-up menus, the colour,
// file and folder dialogs, and the high-score table. Every function that
// waits for the player clears the input state afterwards, so the keys and
// buttons used in the window do not reach the game.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "code/Code_Arguments.h"
#include "code/Code_Error.h"
#include "code/Code_Format.h"
#include "code/Code_Function.h"
#include "data/Background_Class.h"
#include "data/Sprite_Main.h"
#include "dialogs/Dialog_File.h"
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Dialog_Menu.h"
#include "dialogs/Dialog_Message.h"
#include "functions/Function_Families.h"
#include "graphics/Graphics_Text.h"
#include "run/IO_Main.h"
#include "run/Run_Main.h"

namespace {

// An argument as shown to the player: a real as `string` writes it.
std::string ArgText(const RValue& v) {
  // A string argument is shown unchanged; any other value is shown as its real, formatted by
  // RealToString.
  return v.IsString() ? std::string(ArgString(v)) : RealToString(v.real);
}

// Every script function has this handler signature; the unnamed parameters are not used in this
// file.
#define FN(name)                                                                                \
  void name([[maybe_unused]] CInstance* self, CInstance*, int, [[maybe_unused]] RValue& result, \
            [[maybe_unused]] RValue* args)

#define A(i) ArgReal(args[i])
#define I(i) ArgInt32(args[i])
#define S(i) ArgString(args[i])

// The style is kept in the message form's settings, so each message_* setter affects every later
// message.
RMessageSettings& Style() { return MessageForm().settings; }

// ---- The message window ----------------------------------------------------------

FN(F_ShowMessage) {
  MessageForm().ShowMessage(ArgText(args[0]), "", "OK", "");
  ClearInput();
}

FN(F_ShowQuestion) {
  // Yes is the first button and No the third, so an answer of 1 means Yes, and any other answer
  // becomes 0.
  result.SetReal(MessageForm().ShowMessage(ArgText(args[0]), "Yes", "", "No") == 1 ? 1 : 0);
  ClearInput();
}

FN(F_ShowMessageExt) {
  result.SetReal(MessageForm().ShowMessage(ArgText(args[0]), ArgText(args[1]), ArgText(args[2]),
                                           ArgText(args[3])));
  ClearInput();
}

// The fatal flag is passed straight to the error channel; this function clears no input itself.
FN(F_ShowError) { ReportActionError(ArgText(args[0]), ArgBool(args[1])); }

FN(F_GetString) {
  result.SetString(RString(MessageForm().GetString(ArgText(args[0]), ArgText(args[1]))));
  ClearInput();
}

FN(F_GetInteger) {
  const std::int32_t fallback = I(1);
  // The fallback is offered as the starting text and is also returned when MessageInteger rejects
  // the answer, so a default of 5 with the answer "abc" gives 5.
  const std::string answer = MessageForm().GetString(ArgText(args[0]), std::to_string(fallback));
  std::int32_t value = 0;
  result.SetReal(MessageInteger(answer, value) ? value : fallback);
  ClearInput();
}

FN(F_MessageBackground) {
  const int index = I(0);
  // An unknown background reports a non-fatal error and leaves the style unchanged.
  if (!GetBackground(index)) {
    ReportActionError("Trying to set a non-existing message background", false);
    return;
  }
  Style().background = index;
}

FN(F_MessageButton) {
  const int index = I(0);
  if (!GetSprite(index)) {
    ReportActionError("Trying to set a non-existing message button", false);
    return;
  }
  Style().button_sprite = index;
}

FN(F_MessageTextFont) { ApplyMessageFont(Style().text_font, S(0), A(1), A(2), A(3)); }
FN(F_MessageButtonFont) { ApplyMessageFont(Style().button_font, S(0), A(1), A(2), A(3)); }
FN(F_MessageInputFont) { ApplyMessageFont(Style().input_font, S(0), A(1), A(2), A(3)); }
FN(F_MessageMouseColor) { Style().mouse_color = I(0); }
FN(F_MessageInputColor) { Style().input_color = I(0); }
FN(F_MessageAlpha) {
  // Alpha is given from 0 to 1 and stored from 0 to 255. For example, 0.5 rounds 127.5 to 128, 2
  // is clamped to 255, and NaN becomes 0 before the clamp.
  const double a = std::round(A(0) * 255);
  Style().alpha = std::isnan(a) ? 0 : int(std::clamp(a, 0.0, 255.0));
}
FN(F_MessagePosition) {
  Style().left = I(0);
  Style().top = I(1);
}
FN(F_MessageSize) {
  Style().width = I(0);
  Style().height = I(1);
}
FN(F_MessageCaption) {
  Style().framed = ArgBool(args[0]);
  Style().caption = ArgText(args[1]);
}

// ---- Menus and the system's dialogs ------------------------------------------------

// A menu's answer: the chosen item's number, or the default when none is.
void MenuResult(int chosen, const RValue& fallback, RValue& result) {
  // A negative answer means no item was chosen, so the default argument is returned as given, of
  // whatever type.
  if (chosen >= 0)
    result.SetReal(chosen);
  else
    result = fallback;
  ClearInput();
}

FN(F_ShowMenu) { MenuResult(PopupMenu().ShowAtMouse(ArgText(args[0])), args[1], result); }
FN(F_ShowMenuPos) {
  MenuResult(PopupMenu().ShowAtScreen(ArgText(args[2]), I(0), I(1)), args[3], result);
}
FN(F_GetColor) {
  result.SetReal(ColorDialog().Show(I(0)));
  ClearInput();
}

// The file dialogs start in the current folder and never change it, so it
// is the same afterwards.
void FileAnswer(const RFileRequest& request, RValue& result) {
  result.SetString(RString(FileDialog().Show(request)));
  ClearInput();
}

FN(F_GetOpenFilename) {
  // Script arguments come as (filter, name), so they swap places in the request's name and filter
  // fields. The folder, root and extension stay empty, so the dialog starts in the current folder.
  FileAnswer({FileDialogKind::Open, "Open", "", ArgText(args[1]), ArgText(args[0]), "", ""},
             result);
}
FN(F_GetSaveFilename) {
  FileAnswer({FileDialogKind::Save, "Save As", "", ArgText(args[1]), ArgText(args[0]), "", ""},
             result);
}
FN(F_GetDirectory) {
  // The only argument is the folder the dialog starts in.
  FileAnswer({FileDialogKind::Folder, "Select Folder", ArgText(args[0]), "", "", "", ""}, result);
}
FN(F_GetDirectoryAlt) {
  // The first argument becomes the caption and the second the root the player may not leave. The
  // dialog starts in the current folder.
  FileAnswer({FileDialogKind::Folder, ArgText(args[0]), "", "", "", ArgText(args[1]), ""}, result);
}

// ---- High scores ---------------------------------------------------------------------

FN(F_HighscoreShow) {
  HighscoreShow(I(0));
  ClearInput();
}
FN(F_HighscoreSetBackground) { HighscoreSettings().background = I(0); }
FN(F_HighscoreSetBorder) { HighscoreSettings().border = ArgBool(args[0]); }
FN(F_HighscoreSetFont) {
  RHighscoreSettings& s = HighscoreSettings();
  s.font_name = ArgText(args[0]);
  s.font_size = I(1);
  const int style = I(2);
  // A style outside 0 to 3 leaves the old style in place.
  if (style >= 0 && style <= 3) s.font_style = style;
}
FN(F_HighscoreSetStrings) {
  RHighscoreSettings& s = HighscoreSettings();
  s.caption = ArgText(args[0]);
  s.nobody = ArgText(args[1]);
  s.hint = ArgText(args[2]);
}
FN(F_HighscoreSetColors) {
  RHighscoreSettings& s = HighscoreSettings();
  s.back_color = I(0);
  s.new_color = I(1);
  s.other_color = I(2);
}
FN(F_HighscoreShowExt) {
  RHighscoreSettings& s = HighscoreSettings();
  s.background = I(1);
  s.border = ArgBool(args[2]);
  s.new_color = I(3);
  s.other_color = I(4);
  s.font_name = ArgText(args[5]);
  s.font_size = I(6);
  HighscoreShow(I(0));
  ClearInput();
}
FN(F_HighscoreClear) { HighscoreClear(); }
FN(F_HighscoreAdd) { HighscoreInsert(I(1), ArgText(args[0])); }
FN(F_HighscoreAddCurrent) {
  const std::int32_t score = g_run.score;
  // The player is asked for a name only when the current score is at least the last rank's score.
  // An unreadable last rank reads as score 0.
  if (score < HighscoreRead(kHighscoreRanks).score) return;
  const std::string name = MessageForm().GetString(
      "You reached a place in the highscore table.\rPlease provide your name.", "player");
  HighscoreInsert(score, name);
  ClearInput();
}
FN(F_HighscoreValue) { result.SetReal(HighscoreRead(I(0)).score); }
FN(F_HighscoreName) { result.SetString(RString(HighscoreRead(I(0)).name)); }

FN(F_DrawHighscore) {
  // Names left-aligned at x1, scores right-aligned so that they end at x2.
  const double x1 = std::nearbyint(A(0)), y1 = std::nearbyint(A(1));
  // The score column ends at x1 plus the rounded width. Each row's height is the rounded height
  // divided by the number of ranks.
  const double right = x1 + std::nearbyint(A(2) - A(0));
  const double row = std::nearbyint((A(3) - A(1)) / kHighscoreRanks);
  const int halign = TextGetHalign();
  for (int rank = 1; rank <= kHighscoreRanks; ++rank) {
    const RHighscoreEntry entry = HighscoreRead(rank);
    const double y = y1 + row * (rank - 1);
    TextSetHalign(0);
    DrawText(entry.name, -1, -1, x1, y);
    TextSetHalign(2);
    DrawText(std::to_string(entry.score), -1, -1, right, y);
  }
  // The caller's alignment is restored, since the loop changes it for each column.
  TextSetHalign(halign);
}

#undef FN
#undef A
#undef I
#undef S

}  // namespace

void RegisterDialogFunctions() {
  struct {
    const char* name;
    FunctionHandler handler;
    int argc;
  } const kFunctions[] = {
      {"show_message", &F_ShowMessage, 1},
      {"show_question", &F_ShowQuestion, 1},
      {"show_message_ext", &F_ShowMessageExt, 4},
      {"show_error", &F_ShowError, 2},
      {"get_string", &F_GetString, 2},
      {"get_integer", &F_GetInteger, 2},
      {"message_background", &F_MessageBackground, 1},
      {"message_button", &F_MessageButton, 1},
      {"message_text_font", &F_MessageTextFont, 4},
      {"message_button_font", &F_MessageButtonFont, 4},
      {"message_input_font", &F_MessageInputFont, 4},
      {"message_mouse_color", &F_MessageMouseColor, 1},
      {"message_input_color", &F_MessageInputColor, 1},
      {"message_alpha", &F_MessageAlpha, 1},
      {"message_position", &F_MessagePosition, 2},
      {"message_size", &F_MessageSize, 2},
      {"message_caption", &F_MessageCaption, 2},
      {"show_menu", &F_ShowMenu, 2},
      {"show_menu_pos", &F_ShowMenuPos, 4},
      {"get_color", &F_GetColor, 1},
      {"get_open_filename", &F_GetOpenFilename, 2},
      {"get_save_filename", &F_GetSaveFilename, 2},
      {"get_directory", &F_GetDirectory, 1},
      {"get_directory_alt", &F_GetDirectoryAlt, 2},
      {"highscore_show", &F_HighscoreShow, 1},
      {"highscore_set_background", &F_HighscoreSetBackground, 1},
      {"highscore_set_border", &F_HighscoreSetBorder, 1},
      {"highscore_set_font", &F_HighscoreSetFont, 3},
      {"highscore_set_strings", &F_HighscoreSetStrings, 3},
      {"highscore_set_colors", &F_HighscoreSetColors, 3},
      {"highscore_show_ext", &F_HighscoreShowExt, 7},
      {"highscore_clear", &F_HighscoreClear, 0},
      {"highscore_add", &F_HighscoreAdd, 2},
      {"highscore_add_current", &F_HighscoreAddCurrent, 0},
      {"highscore_value", &F_HighscoreValue, 1},
      {"highscore_name", &F_HighscoreName, 1},
      {"draw_highscore", &F_DrawHighscore, 4},
  };
  // Each entry binds a script name to its handler with the fixed number of arguments it takes.
  for (const auto& f : kFunctions) RegisterFunction(f.name, f.handler, f.argc);
}
