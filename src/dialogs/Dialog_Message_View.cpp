// The message window on the screen: laid out and drawn inside the game
// window over the last frame of the game.
#include <algorithm>

#include "data/Background_Class.h"
#include "data/Sprite_Main.h"
#include "dialogs/Dialog_Message.h"
#include "dialogs/Dialog_Picture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_Dialog.h"

namespace {

// A game colour as an opaque device colour.
std::uint32_t Opaque(std::int32_t color) { return DrawDeviceColor(color, 1.0); }

// The built-in background: a dark blue-grey panel.
constexpr std::uint32_t kDefaultBackground = 0xFF1E2A44;

// The picture slots of the background and the three button pictures.
constexpr int kBackgroundSlot = 1, kButtonSlot = 2;

// The pictures the settings name, put into their slots on the first frame
// of a showing; a resource without a picture leaves the built-in look.
struct RPictures {
  bool background = false, buttons = false;
};
RPictures g_pictures;

void LoadPictures(const RMessageSettings& s) {
  g_pictures.background =
      s.background >= 0 && DialogBackgroundToSlot(kBackgroundSlot, s.background, true);
  g_pictures.buttons = s.button_sprite >= 0 && DialogSpriteToSlots(kButtonSlot, s.button_sprite);
}

// A font setting as a font of the windows (style 1 bold, 2 italic, 3 both).
int FontOf(const RMessageFont& f) {
  return PlatformDialogFont(f.name, f.size, (f.style & 1) != 0, (f.style & 2) != 0);
}

void Frame(TMessageForm& form, RMessageFrame& out) {
  const RMessageSettings& s = form.settings;
  if (form.FirstFrame()) LoadPictures(s);
  RMessageMeasures m;
  // The window takes the background picture's width, the buttons their
  // pictures' size.
  if (const CBackground* b = g_pictures.background ? GetBackground(s.background) : nullptr)
    m.picture_width = b->width;
  if (const CSprite* sprite = g_pictures.buttons ? GetSprite(s.button_sprite) : nullptr) {
    m.button_width = sprite->width;
    m.button_height = sprite->height;
  }
  PlatformDialogScreenSize(m.screen_width, m.screen_height);
  // A blank is appended to the label's text.
  const std::string text = form.Text() + " ";
  const int text_font = FontOf(s.text_font), input_font = FontOf(s.input_font);
  // The input line is its font's line high, with a border of four pixels.
  if (const int line = PlatformDialogTextHeight(" ", 1 << 20, input_font); line > 0)
    m.input_height = line + 8;
  m.label_height = PlatformDialogTextHeight(text, MessageLabelWidth(s, m), text_font);
  const RMessageLayout l = LayoutMessage(s, m, form.InputVisible());

  RMessageBoxDraw box;
  box.x = l.window.x;
  box.y = l.window.y;
  box.w = l.window.w;
  box.h = l.window.h;
  box.framed = s.framed;
  box.text_font = text_font;
  box.button_font = FontOf(s.button_font);
  box.input_font = input_font;
  box.caption = s.caption;
  box.background = kDefaultBackground;
  if (g_pictures.background) box.background_image = kBackgroundSlot;
  if (g_pictures.buttons)
    for (int i = 0; i < 3; ++i) box.button_images[i] = kButtonSlot + i;
  box.alpha = float(s.alpha) / 255.0f;
  box.text = text;
  box.text_x = l.label.x;
  box.text_y = l.label.y;
  box.text_w = l.label.w;
  box.text_color = Opaque(s.text_font.color);
  std::string labels[3];
  for (int i = 0; i < 3; ++i) {
    labels[i] = PlatformDialogLabel(form.Caption(i));
    box.buttons[i] = {labels[i],      l.buttons[i].x, l.buttons[i].y,
                      l.buttons[i].w, l.buttons[i].h, form.ButtonVisible(i)};
  }
  box.button_color = Opaque(s.button_font.color);
  box.mouse_color = Opaque(s.mouse_color);
  box.input_visible = form.InputVisible();
  box.input_x = l.input.x;
  box.input_y = l.input.y;
  box.input_w = l.input.w;
  box.input_h = l.input.h;
  box.input_background = Opaque(s.input_color);
  box.input_color = Opaque(s.input_font.color);
  box.select_input = form.FirstFrame();

  std::vector<RDialogKey> keys;
  const int pressed = PlatformMessageBoxFrame(box, form.Input(), keys);
  DisplayRepresent(&PlatformDialogDraw, nullptr);
  for (const RDialogKey& k : keys) out.keys.push_back({k.key, k.ch, k.alt});
  if (pressed == kDialogClosed) out.closed = true;
  if (pressed >= 0) out.clicked = pressed + 1;
}

}  // namespace

TMessageFormView MessageFormOnScreen() {
  return TMessageFormView{
      .available = &PlatformDialogAvailable,
      .frame = &Frame,
      .hide =
          [] {
            PlatformDialogEnd();
            DisplayRepresent();
          },
  };
}
