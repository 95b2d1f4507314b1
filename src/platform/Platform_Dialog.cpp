/*
 * Draws the game's modal windows with Dear ImGui onto the game's render device: dialogs, message
 * boxes, formatted pages, splash, file, menu and colour boxes. Start makes the ImGui context and
 * glyph atlas on first use. Each *Frame function reads messages through ProcessMessages, builds
 * one ImGui frame and calls Render, and PlatformDialogDraw turns the draw data into device
 * triangles. PlatformDialogEnd drops the context, the textures and the picture slots and restores
 * the game's pointer. Text is Windows-1252 on the game's side and UTF-8 on the interface's,
 * converted by PlatformDialogText and PlatformDialogGameText.
 */
#include "platform/Platform_Dialog.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "platform/Platform_Font.h"
#include "platform/Platform_Image.h"
#include "platform/Platform_Render.h"
#include "platform/Platform_Window.h"

namespace {

// State of the dialog interface, kept across frames while a modal loop runs; a null context means
// no interface exists.
struct DialogState {
  ImGuiContext* context = nullptr;
  // Device texture of the glyph atlas, or 0 when there is none.
  RTextureHandle font = 0;
  int scroll_frames = 0;              // frames left that scroll the text box to its end
  SDL_Cursor* game_cursor = nullptr;  // the game's pointer, put back afterwards
  int game_cursor_shown = SDL_ENABLE;
  // Reused for every draw command, so drawing doesn't allocate a new buffer each time.
  std::vector<RVertex> vertices;  // one draw command's triangles
  // The windows' pictures (slot 0: the splash picture), each with its part
  // of its texture.
  struct Image {
    // texture is 0 for an empty slot. u and v are the fraction of the texture the picture fills,
    // because the device texture may be larger; for example, a 300-wide picture in a 512-wide
    // texture gives u = 300/512.
    RTextureHandle texture = 0;
    int w = 0, h = 0;
    float u = 1, v = 1;
  } images[kDialogImageSlots];
};
DialogState g_dialog;

// The windows' fonts: each face is opened once for the run; the interface's
// glyph atlas holds the built-in font first and then every face, and is
// built again when a face is added.
struct RDialogFace {
  // Name, size, bold and italic together are the key PlatformDialogFont matches to reuse a face.
  std::string name;
  int size = 0;
  bool bold = false, italic = false;
  std::unique_ptr<CFontFace> face;
};
// Made after the font engine's library, so that the faces go before it at
// the program's exit.
std::vector<RDialogFace>& Faces() {
  // The face opened by the first operand of the comma is thrown away at once; only the call's
  // effect matters, and the vector starts empty.
  static std::vector<RDialogFace> faces =
      (CFontFace::Open("", 1, false, false), std::vector<RDialogFace>{});
  return faces;
}
// Start compares this with Faces().size(); a difference means faces were added and the atlas must
// be rebuilt.
std::size_t g_faces_in_atlas = 0;  // faces the current atlas holds
// A few dozen faces are plenty for a page of formatted text; the windows
// draw sizes up to 96 points, so that one atlas stays a texture the device
// can hold.
constexpr std::size_t kMaxDialogFaces = 48;
constexpr int kMaxDialogFontSize = 96;

// The atlas as a device texture (bytes R, G, B, A to 0xAARRGGBB).
void UploadAtlas() {
  // Any previous atlas texture is freed and a new one is made at the atlas's size. The handle
  // becomes the atlas's texture id, which PlatformDialogDraw reads back from each draw command.
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsRGBA32(&rgba, &w, &h);
  std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h));
  // Reorders the bytes; for example, R 0x11, G 0x22, B 0x33, A 0x44 becomes 0x44112233.
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const unsigned char* p = rgba + i * 4;
    argb[i] =
        std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  CRenderDevice& device = RenderDevice();
  if (g_dialog.font) device.FreeTexture(g_dialog.font);
  g_dialog.font = device.CreateTexture(w, h, false, nullptr, nullptr);
  // If creating the texture fails, the id stays 0 and nothing is filled.
  if (g_dialog.font) device.FillTexture(g_dialog.font, 0, 0, w, h, argb.data(), w);
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(g_dialog.font)));
}

// Builds the atlas: the built-in font, then each face as a font whose
// glyphs the font engine renders (characters 32 to 255 of the code page,
// under their Unicode code points). Only between frames.
void BuildAtlas() {
  // Clear drops all fonts, so font 0 is again the built-in one and face i becomes font i + 1, as
  // FontOf expects.
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  atlas->AddFontDefault();
  // A reserved atlas rectangle and what to render into it once packed: the face index, the
  // code-page byte, the left bearing a and the glyph's size.
  struct RGlyph {
    int rect, face;
    std::uint8_t code;
    int a, w, h;
  };
  std::vector<RGlyph> glyphs;
  // Each face's font is the built-in font loaded at the face's height with only the space
  // character, so it serves as a nearly empty font for the custom glyphs.
  static const ImWchar kSpaceOnly[] = {0x20, 0x20, 0};
  for (std::size_t i = 0; i < Faces().size(); ++i) {
    const CFontFace* face = Faces()[i].face.get();
    ImFontConfig config;
    // SizePixels is the face's text height, so the font's FontSize and line height match the face.
    config.SizePixels = float(face->TextHeight());
    config.GlyphRanges = kSpaceOnly;
    ImFont* font = atlas->AddFontDefault(&config);
    for (int c = 32; c < 256; ++c) {
      RGlyphWidths gw;
      // Bytes the face has no glyph for are skipped.
      if (!face->GlyphWidths(std::uint8_t(c), gw)) continue;
      // The rectangle is the ink width b (at least 1, so an empty glyph still gets one) by the
      // text height. The advance is a + b + c, with the ink offset right by a; for example, a 1, b
      // 6, c 2 gives a 6-wide rectangle, an advance of 9 and ink starting 1 pixel in.
      const int w = std::max(1, gw.b), h = face->TextHeight();
      const int rect =
          atlas->AddCustomRectFontGlyph(font, ImWchar(Cp1252ToUnicode(std::uint8_t(c))), w, h,
                                        float(gw.a + gw.b + gw.c), ImVec2(float(gw.a), 0));
      glyphs.push_back({rect, int(i), std::uint8_t(c), gw.a, w, h});
    }
  }
  // Build packs all rectangles; only then are their places known, so the glyphs are rendered
  // afterwards.
  atlas->Build();
  unsigned char* alpha = nullptr;
  int aw = 0, ah = 0;
  // These alpha bytes are the atlas's own pixels; GetTexDataAsRGBA32 in UploadAtlas then derives
  // its colours from them.
  atlas->GetTexDataAsAlpha8(&alpha, &aw, &ah);
  std::vector<std::uint8_t> ink;
  for (const RGlyph& g : glyphs) {
    const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(g.rect);
    if (!alpha || !r || !r->IsPacked()) continue;
    ink.assign(std::size_t(g.w) * std::size_t(g.h), 0);
    // Each glyph is rendered into a w×h scratch buffer and copied into its packed rectangle,
    // clipped to the atlas bounds.
    Faces()[std::size_t(g.face)].face->Render(g.code, ink.data(), g.w, g.h, -g.a, 0);
    for (int y = 0; y < g.h && r->Y + y < ah; ++y)
      for (int x = 0; x < g.w && r->X + x < aw; ++x)
        alpha[std::size_t(r->Y + y) * std::size_t(aw) + std::size_t(r->X + x)] =
            ink[std::size_t(y) * std::size_t(g.w) + std::size_t(x)];
  }
  g_faces_in_atlas = Faces().size();
  UploadAtlas();
}

// The interface's font for a number of PlatformDialogFont.
ImFont* FontOf(int font) {
  // Face n is atlas font n + 1. A negative number, a face added since the last build or a missing
  // font all give the built-in font 0; for example, with 2 faces built, font 1 gives Fonts[2] and
  // font 2 gives Fonts[0].
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (font >= 0 && std::size_t(font) < g_faces_in_atlas && font + 1 < atlas->Fonts.Size)
    return atlas->Fonts[font + 1];
  return atlas->Fonts[0];
}

// Device colours are 0xAARRGGBB, while IM_COL32 takes R, G, B and A separately.
ImU32 ToImColor(std::uint32_t argb) {
  return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}
ImVec4 ToImVec(std::uint32_t argb) { return ImGui::ColorConvertU32ToFloat4(ToImColor(argb)); }

// Draws a picture of a slot stretched over a place of the current window;
// false when the slot holds none.
bool AddImage(int slot, ImVec2 from, ImVec2 to, ImU32 tint = IM_COL32_WHITE) {
  // A slot out of range or empty draws nothing. (u, v) is the lower-right texture coordinate, so
  // only the picture's part of a larger texture is shown; tint multiplies its colours.
  if (slot < 0 || slot >= kDialogImageSlots || !g_dialog.images[slot].texture) return false;
  const DialogState::Image& image = g_dialog.images[slot];
  ImGui::GetWindowDrawList()->AddImage(
      reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(image.texture)), from, to,
      ImVec2(0, 0), ImVec2(image.u, image.v), tint);
  return true;
}

// The interface is made when a modal loop starts and dropped when it ends.
bool Start() {
  // While the interface exists, Start only rebuilds the atlas when faces were added since the last
  // build.
  if (g_dialog.context) {
    if (g_faces_in_atlas != Faces().size()) BuildAtlas();
    return true;
  }
  // Fails without a main window or render device; callers then report closed or cancelled.
  SDL_Window* window = PlatformMainWindow();
  CRenderDevice& device = RenderDevice();
  if (!window || !device.Exists()) return false;
  // The game's pointer and whether it is shown are saved for PlatformDialogEnd.
  g_dialog.game_cursor = SDL_GetCursor();
  g_dialog.game_cursor_shown = SDL_ShowCursor(SDL_QUERY);
  g_dialog.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui::GetStyle().WindowRounding = 0;
  // Only the SDL input backend is set up; drawing goes through PlatformDialogDraw, so no GL
  // context is passed.
  ImGui_ImplSDL2_InitForOpenGL(window, nullptr);
  BuildAtlas();
  return true;
}

// A window beside the running game leaves the pointer's shape to the game.
void NewFrameBeside(bool beside) {
  // Must be set after ProcessMessages on every frame, because ProcessMessages clears this flag.
  ImGuiIO& io = ImGui::GetIO();
  if (beside)
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  else
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
}

// The letter after the caption's '&', lower case, or 0.
int AcceleratorOf(std::string_view caption) {
  // "&&" stands for a literal '&' and is skipped as a pair; for example, "Save && &Quit" gives
  // 'q'. A '&' as the last character gives 0.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return std::tolower(static_cast<unsigned char>(caption[i + 1]));
    ++i;
  }
  return 0;
}

// Keys handled here rather than by the interface, so that a press shorter
// than a frame still counts: Enter presses the default button, Alt and a
// button's marked letter presses that button.
int KeyButton(const SDL_KeyboardEvent& key, const RDialogLayout& layout) {
  const SDL_Keycode sym = key.keysym.sym;
  // Enter picks the default button only when that index is in range and the button is visible.
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && layout.default_button >= 0 &&
      layout.default_button < layout.button_count && layout.buttons[layout.default_button].visible)
    return layout.default_button;
  // Otherwise only Alt with a letter a to z counts, and the first visible button whose marked
  // letter matches wins.
  if (!(key.keysym.mod & KMOD_ALT) || sym < 'a' || sym > 'z') return kDialogNothing;
  for (int i = 0; i < layout.button_count; ++i)
    if (layout.buttons[i].visible && AcceleratorOf(layout.buttons[i].caption) == int(sym)) return i;
  return kDialogNothing;
}

// Reads the window messages into the interface. Key releases and size
// changes also reach the game's receiver, so that its key table and window
// size stay right while the modal window holds the messages.
int ProcessMessages(const RDialogLayout& layout, std::vector<RDialogKey>* keys = nullptr) {
  // Waits up to 20 ms for a first message, which paces the modal loops, then drains the rest
  // without waiting. Every message reaches the interface first.
  int result = kDialogNothing;
  // Cleared here so the interface may set the pointer shape; NewFrameBeside sets it again for
  // windows beside the game.
  ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  SDL_Window* window = PlatformMainWindow();
  SDL_Event e;
  bool have = SDL_WaitEventTimeout(&e, 20) != 0;
  while (have) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    RPlatformEvent out;
    switch (e.type) {
      case SDL_QUIT:
        // A quit overrides a button found earlier in the same drain; a button key only sets the
        // result while it is still kDialogNothing.
        result = kDialogClosed;
        break;
      case SDL_KEYDOWN:
        // With a key list, the caller handles keys itself; without one, the first press that
        // matches a button picks it.
        if (keys) {
          // Each press becomes an entry with the virtual key, no character, and the Alt state.
          keys->push_back(
              {PlatformVirtualKey(e.key.keysym.sym), 0, (e.key.keysym.mod & KMOD_ALT) != 0});
        } else if (result == kDialogNothing) {
          result = KeyButton(e.key, layout);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // A mouse press of any button is recorded as kDialogMouseKey.
        if (keys) keys->push_back({kDialogMouseKey, 0, false});
        break;
      case SDL_TEXTINPUT:
        // One byte characters only: the shortcuts are single letters.
        if (keys && e.text.text[0] && !e.text.text[1])
          keys->push_back({0, static_cast<unsigned char>(e.text.text[0]), false});
        break;
      case SDL_KEYUP:
        // Only releases with a known virtual key are posted to the game; presses are not.
        out.kind = PlatformEventKind::KeyUp;
        out.key = PlatformVirtualKey(e.key.keysym.sym);
        if (out.key) PlatformPostEvent(out);
        break;
      case SDL_WINDOWEVENT:
        // Only the main window's window messages count: closing gives kDialogClosed, and a size
        // change is posted with the new width and height.
        if (!window || e.window.windowID != SDL_GetWindowID(window)) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) result = kDialogClosed;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          out.kind = PlatformEventKind::Resized;
          out.x = e.window.data1;
          out.y = e.window.data2;
          PlatformPostEvent(out);
        }
        break;
      default:
        break;
    }
    have = SDL_PollEvent(&e) != 0;
  }
  return result;
}

}  // namespace

// The size is clamped to 1..96, and the same name, size, bold and italic return the same number.
// Past 48 faces, or when the face can't be opened, it returns -1, which FontOf shows as the
// built-in font. A new face reaches the atlas only when the next Start rebuilds it.
int PlatformDialogFont(const std::string& name, int size, bool bold, bool italic) {
  size = std::clamp(size, 1, kMaxDialogFontSize);
  std::vector<RDialogFace>& faces = Faces();
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const RDialogFace& f = faces[i];
    if (f.size == size && f.bold == bold && f.italic == italic && f.name == name) return int(i);
  }
  if (Faces().size() >= kMaxDialogFaces) return -1;
  std::unique_ptr<CFontFace> face = CFontFace::Open(name, size, bold, italic);
  if (!face) return -1;
  Faces().push_back({name, size, bold, italic, std::move(face)});
  return int(Faces().size() - 1);
}

// Maps each byte through Cp1252ToUnicode and writes it as UTF-8: one byte below 0x80, two below
// 0x800, else three. For example, code point 0xE9 gives 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F)
// = 0xA9.
std::string PlatformDialogText(std::string_view game_text) {
  std::string out;
  out.reserve(game_text.size());
  for (char ch : game_text) {
    const std::uint32_t c = Cp1252ToUnicode(static_cast<std::uint8_t>(ch));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Turns each UTF-8 character into one byte. Code points below 0x80 or in 0xA0..0xFF are kept as
// bytes, others are looked up among bytes 0x80..0x9F through Cp1252ToUnicode, and anything
// unmatched becomes '?'. At least one byte is consumed per step, so malformed input still ends the
// loop.
std::string PlatformDialogGameText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, p, end);
    p += std::max(1, n);
    char byte = '?';
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
      byte = static_cast<char>(c);
    } else {
      for (int b = 0x80; b < 0xA0; ++b)
        if (Cp1252ToUnicode(std::uint8_t(b)) == c) byte = static_cast<char>(b);
    }
    out += byte;
  }
  return out;
}

// Each '&' followed by a character is dropped and that character kept: "&&" gives '&', and "&Open"
// gives "Open".
std::string PlatformDialogLabel(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// Needs video, a shown main window and a render device that exists and is not headless;
// PlatformDialogTextHeight checks this before measuring.
bool PlatformDialogAvailable() {
  if (PlatformHeadless() || !PlatformVideoReady()) return false;
  SDL_Window* window = PlatformMainWindow();
  const CRenderDevice& device = RenderDevice();
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) && device.Exists() &&
         !device.Headless();
}

// One frame of the line-list dialog. The result is a button index, kDialogNothing, or
// kDialogClosed for quit, a main-window close or the window's close box. The window is centred
// only when it appears and is cut to the display size.
int PlatformDialogFrame(const RDialogLayout& layout) {
  if (!Start()) return kDialogClosed;
  // Keys go to layout.keys when it is set; otherwise Enter and Alt with a letter press buttons.
  int result = ProcessMessages(layout, layout.keys);

  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 size(std::min(float(layout.width), io.DisplaySize.x),
                    std::min(float(layout.height), io.DisplaySize.y));
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  bool open = true;
  const std::string caption(layout.caption);
  ImGui::Begin(
      caption.c_str(), &open,
      ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);

  // The text box leaves one button row's height below it.
  const float buttons_height = ImGui::GetFrameHeightWithSpacing();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ToImVec(layout.text_background));
  ImGui::PushStyleColor(ImGuiCol_Text, ToImVec(layout.text_color));
  ImGui::BeginChild(
      "text", ImVec2(0, -buttons_height), true,
      ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_HorizontalScrollbar);
  // The full-screen clip lets the picture cover the box's whole window rectangle, border included;
  // it is drawn before the lines, so the text lies over it.
  if (layout.text_background_image >= 0) {
    // Stretched over the whole box, whatever its scrolling.
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::GetWindowDrawList()->PushClipRectFullScreen();
    AddImage(layout.text_background_image, at, ImVec2(at.x + size.x, at.y + size.y));
    ImGui::GetWindowDrawList()->PopClipRect();
  }
  ImGui::PushFont(FontOf(layout.font));
  if (layout.lines) {
    const std::vector<std::string>& lines = *layout.lines;
    // The clipper lays out only the visible lines; for example, of 10,000 lines with 20 in view,
    // only about 20 are submitted.
    ImGuiListClipper clipper;
    clipper.Begin(int(lines.size()));
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const bool lit = i == layout.highlight_line;
        if (lit) ImGui::PushStyleColor(ImGuiCol_Text, ToImVec(layout.highlight_color));
        ImGui::TextUnformatted(lines[i].data(), lines[i].data() + lines[i].size());
        // A non-empty right-hand text is right-aligned to the box's content edge but never starts
        // before the end of the left text plus one item spacing.
        if (layout.right && std::size_t(i) < layout.right->size() &&
            !(*layout.right)[std::size_t(i)].empty()) {
          const std::string& right = (*layout.right)[std::size_t(i)];
          const float after =
              ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
          const float width = ImGui::CalcTextSize(right.data(), right.data() + right.size()).x;
          // For example, left text ending at 150, spacing 8, a content edge of 400 and a right
          // text 60 wide give max(158, 340) = 340.
          ImGui::SameLine(std::max(after, ImGui::GetWindowContentRegionMax().x - width));
          ImGui::TextUnformatted(right.data(), right.data() + right.size());
        }
        if (lit) ImGui::PopStyleColor();
      }
  }
  ImGui::PopFont();
  // The text box's size is known from the second frame on.
  if (layout.scroll_to_end) g_dialog.scroll_frames = 2;
  if (g_dialog.scroll_frames > 0) {
    // SetScrollHereY(1) brings the cursor, which is below the last line, to the bottom of the box.
    ImGui::SetScrollHereY(1.0f);
    --g_dialog.scroll_frames;
  }
  ImGui::EndChild();
  ImGui::PopStyleColor(2);

  // Buttons 80 pixels wide, narrower when a small game window cuts the row.
  int shown = 0;
  for (int i = 0; i < layout.button_count; ++i) shown += layout.buttons[i].visible;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // For example, 4 buttons with 300 pixels free and spacing 8 give (300 - 24)/4 = 69 pixels each.
  // With room to spare they stay 80, and they are never below 1.
  const float button_width =
      shown > 0 ? std::max(1.0f, std::min(80.0f, (ImGui::GetContentRegionAvail().x -
                                                  spacing * float(shown - 1)) /
                                                     float(shown)))
                : 80.0f;
  bool first = true;
  for (int i = 0; i < layout.button_count; ++i) {
    const RDialogButton& b = layout.buttons[i];
    if (!b.visible) continue;
    if (!first) ImGui::SameLine();
    first = false;
    // The "##index" suffix keeps buttons with equal captions apart.
    const std::string label = PlatformDialogLabel(b.caption) + "##" + std::to_string(i);
    // The frame's first result stays, so a key or close read earlier isn't replaced by a click.
    if (ImGui::Button(label.c_str(), ImVec2(button_width, 0)) && result == kDialogNothing)
      result = i;
    if (!b.hint.empty() && ImGui::IsItemHovered())
      ImGui::SetTooltip("%.*s", int(b.hint.size()), b.hint.data());
  }
  ImGui::End();
  if (!open) result = kDialogClosed;
  // Render only builds the draw data; PlatformDialogDraw then puts it on the device.
  ImGui::Render();
  return result;
}

// Does nothing without an interface or valid draw data, for example before the first frame. Every
// device state it changes is saved first and put back at the end.
void PlatformDialogDraw(void*) {
  if (!g_dialog.context) return;
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid || data->CmdListsCount == 0) return;
  CRenderDevice& d = RenderDevice();
  const RRect view = d.Viewport();
  if (view.w <= 0 || view.h <= 0 || data->DisplaySize.x <= 0 || data->DisplaySize.y <= 0) return;

  // The states the game set are put back afterwards.
  const RBlendState blend = d.Blend();
  const RSamplerState sampler = d.Sampler();
  const RRasterState raster = d.Raster();
  const RShadeState shade = d.Shade();
  const RMatrix world = d.Transform(RTransform::World), eye = d.Transform(RTransform::View),
                projection = d.Transform(RTransform::Projection);
  const RTextureHandle bound = d.BoundTexture();
  const bool scissor_on = d.ScissorOn();
  const RRect scissor = d.ScissorRect();

  d.SetBlend({5, 6});
  d.SetSampler({true, false});
  d.SetRaster({});
  d.SetShade({});
  // Identity world and view matrices: interface vertices are already in display pixels.
  d.SetTransform(RTransform::World, MatrixIdentity());
  d.SetTransform(RTransform::View, MatrixIdentity());
  // Interface positions to the viewport, y down; the interface puts pixel
  // corners on whole numbers and the device pixel centres, hence half a
  // pixel.
  const ImVec2 pos = data->DisplayPos, size = data->DisplaySize;
  RMatrix p;
  // For example, a 640×480 display at (0, 0) in a 640×480 viewport maps x 0 to -1 - 1/640 and x
  // 640 to 1 - 1/640, and y 0 to 1 + 1/480: a shift of half a pixel.
  p.m[0][0] = 2.0f / size.x;
  p.m[1][1] = -2.0f / size.y;
  p.m[3][0] = -1.0f - 2.0f * pos.x / size.x - 1.0f / float(view.w);
  p.m[3][1] = 1.0f + 2.0f * pos.y / size.y + 1.0f / float(view.h);
  d.SetTransform(RTransform::Projection, p);

  const ImVec2 scale = data->FramebufferScale;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;
      // Clip rectangles are scaled to device pixels with FramebufferScale and cut to the viewport;
      // the right and bottom edges round up (10.2 gives 11), and empty rectangles skip the
      // command.
      const int x0 = std::max(0, int((cmd.ClipRect.x - pos.x) * scale.x));
      const int y0 = std::max(0, int((cmd.ClipRect.y - pos.y) * scale.y));
      const int x1 = std::min(view.w, int((cmd.ClipRect.z - pos.x) * scale.x + 0.999f));
      const int y1 = std::min(view.h, int((cmd.ClipRect.w - pos.y) * scale.y + 0.999f));
      if (x1 <= x0 || y1 <= y0) continue;
      d.SetScissor(true, {x0, y0, x1 - x0, y1 - y0});
      // The texture id carries the device handle stored by UploadAtlas or AddImage.
      d.BindTexture(static_cast<RTextureHandle>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
      g_dialog.vertices.clear();
      // Indices are expanded into a plain triangle list; VtxOffset and IdxOffset select this
      // command's share of the list's buffers.
      for (unsigned k = 0; k < cmd.ElemCount; ++k) {
        const ImDrawVert& v = vtx[cmd.VtxOffset + idx[cmd.IdxOffset + k]];
        const std::uint32_t c = v.col;  // bytes R, G, B, A from the low end
        // Swaps the R and B bytes, turning 0xAABBGGRR into 0xAARRGGBB; for example, 0xFF0000FF
        // becomes 0xFFFF0000.
        const std::uint32_t argb = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
        g_dialog.vertices.push_back({v.pos.x, v.pos.y, 0, 0, 0, 0, argb, v.uv.x, v.uv.y});
      }
      d.Draw(RPrimitive::TriangleList, g_dialog.vertices.data(), int(g_dialog.vertices.size()));
    }
  }
  d.Flush();

  d.SetScissor(scissor_on, scissor);
  d.BindTexture(bound);
  d.SetTransform(RTransform::World, world);
  d.SetTransform(RTransform::View, eye);
  d.SetTransform(RTransform::Projection, projection);
  d.SetBlend(blend);
  d.SetSampler(sampler);
  d.SetRaster(raster);
  d.SetShade(shade);
}

// Drops the interface after a modal loop; the next Start makes it anew and builds the atlas again.
// The picture slots are freed too, so PlatformDialogImageHeld is false until they are set again,
// while the opened faces stay.
void PlatformDialogEnd() {
  if (!g_dialog.context) return;
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(g_dialog.context);
  g_dialog.context = nullptr;
  // The interface chose its own pointer shapes while it was shown.
  SDL_SetCursor(g_dialog.game_cursor);
  SDL_ShowCursor(g_dialog.game_cursor_shown);
  if (g_dialog.font) RenderDevice().FreeTexture(g_dialog.font);
  g_dialog.font = 0;
  for (DialogState::Image& image : g_dialog.images) {
    if (image.texture) RenderDevice().FreeTexture(image.texture);
    image = {};
  }
  g_dialog.scroll_frames = 0;
  g_dialog.vertices = {};
}

namespace {

// The message box's input line; it keeps the player's text between frames unless select_input
// refills it from input.
char g_input_buffer[1024];

}  // namespace

int PlatformDialogTextHeight(std::string_view game_text, int wrap_width, int font_number) {
  // Returns 0 when dialogs are unavailable; otherwise this call may create the interface.
  if (!PlatformDialogAvailable() || !Start()) return 0;
  ImFont* font = FontOf(font_number);
  const std::string text = PlatformDialogText(game_text);
  // The text is converted to UTF-8 first, so widths match what is drawn. It is wrapped at
  // wrap_width (at least 1), and the height is rounded up to whole pixels.
  const ImVec2 size = font->CalcTextSizeA(font->FontSize, 1e9f, float(std::max(1, wrap_width)),
                                          text.data(), text.data() + text.size());
  return int(size.y + 0.999f);
}

void PlatformDialogScreenSize(int& width, int& height) {
  // Gives 0 by 0 without a main window.
  width = height = 0;
  if (SDL_Window* window = PlatformMainWindow()) SDL_GetWindowSize(window, &width, &height);
}

int PlatformMessageBoxFrame(const RMessageBoxDraw& box, std::string& input,
                            std::vector<RDialogKey>& keys) {
  if (!Start()) return kDialogClosed;
  // An empty layout has no buttons for Enter or Alt, and keys are collected for the caller.
  int result = ProcessMessages(RDialogLayout{}, &keys);

  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // The place and size are the client area's: a caption bar stands above it.
  const float bar = box.framed ? ImGui::GetFrameHeight() : 0.0f;
  ImGui::SetNextWindowPos(ImVec2(float(box.x), float(box.y) - bar), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(float(box.w), float(box.h) + bar), ImGuiCond_Always);
  // With a background picture, the window's own fill is transparent and the picture carries the
  // alpha instead.
  ImGui::SetNextWindowBgAlpha(box.background_image >= 0 ? 0.0f : box.alpha);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ToImVec(box.background));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                           ImGuiWindowFlags_NoMove;
  if (!box.framed) flags |= ImGuiWindowFlags_NoTitleBar;
  const std::string caption = std::string(box.caption) + "###message";
  ImGui::Begin(caption.c_str(), nullptr, flags);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Alpha is clamped to 0..1 and scaled; for example, 0.5 gives int(127.5) = 127.
  AddImage(box.background_image, origin, ImVec2(origin.x + float(box.w), origin.y + float(box.h)),
           IM_COL32(255, 255, 255, int(std::clamp(box.alpha, 0.0f, 1.0f) * 255.0f)));

  ImGui::SetCursorScreenPos(ImVec2(origin.x + float(box.text_x), origin.y + float(box.text_y)));
  // The wrap position is relative to the window, which has zero padding, so text_x + text_w is the
  // right edge of the text area.
  ImGui::PushTextWrapPos(float(box.text_x + box.text_w));
  ImGui::PushStyleColor(ImGuiCol_Text, ToImVec(box.text_color));
  ImGui::PushFont(FontOf(box.text_font));
  const std::string text = PlatformDialogText(box.text);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopFont();
  ImGui::PopStyleColor();
  ImGui::PopTextWrapPos();

  if (box.input_visible) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x + float(box.input_x), origin.y + float(box.input_y)));
    ImGui::SetNextItemWidth(float(box.input_w));
    // select_input refills the buffer from input, converted to UTF-8 and cut to 1023 bytes, and
    // focuses the field, where AutoSelectAll selects it all.
    if (box.select_input) {
      const std::string shown = PlatformDialogText(input);
      const std::size_t n = std::min(shown.size(), sizeof g_input_buffer - 1);
      shown.copy(g_input_buffer, n);
      g_input_buffer[n] = 0;
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ToImVec(box.input_background));
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec(box.input_color));
    ImGui::PushFont(FontOf(box.input_font));
    // The line fills the height the layout gave it.
    ImGui::PushStyleVar(
        ImGuiStyleVar_FramePadding,
        ImVec2(4, std::max(0.0f, std::floor((float(box.input_h) - ImGui::GetFontSize()) * 0.5f))));
    ImGui::InputText("##input", g_input_buffer, sizeof g_input_buffer,
                     ImGuiInputTextFlags_AutoSelectAll);
    ImGui::PopStyleVar();
    ImGui::PopFont();
    ImGui::PopStyleColor(2);
    // Read back every frame, so input always holds the field's text in the game's code page.
    input = PlatformDialogGameText(g_input_buffer);
  }

  for (int i = 0; i < 3; ++i) {
    const RMessageBoxButton& b = box.buttons[i];
    if (!b.visible) continue;
    const ImVec2 at(origin.x + float(b.x), origin.y + float(b.y));
    // Hover is tested on the button's rectangle directly, to pick the text colour before the
    // button exists.
    const bool over = ImGui::IsMouseHoveringRect(at, ImVec2(at.x + float(b.w), at.y + float(b.h)));
    ImGui::SetCursorScreenPos(at);
    ImGui::PushStyleColor(ImGuiCol_Text, ToImVec(over ? box.mouse_color : box.button_color));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.25f, 0.3f, 0.45f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.35f, 0.4f, 0.6f, 1));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.15f, 0.2f, 0.3f, 1));
    const std::string shown = PlatformDialogText(b.label);
    const std::string label = shown + "##" + std::to_string(i);
    ImGui::PushFont(FontOf(box.button_font));
    // button_images[0] decides for all buttons; a missing hover or pressed picture falls back to
    // picture 0.
    if (box.button_images[0] >= 0) {
      // A picture button: picture 2 while pressed with the pointer over it,
      // 1 with the pointer over it, else 0; the text centred on it.
      const bool clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(float(b.w), float(b.h)));
      const int picture = over && ImGui::IsItemActive() ? 2 : over ? 1 : 0;
      const ImVec2 to(at.x + float(b.w), at.y + float(b.h));
      if (!AddImage(box.button_images[picture], at, to)) AddImage(box.button_images[0], at, to);
      const ImVec2 size = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
      // For example, an 80-wide button with a 37-wide text puts the text floor(21.5) = 21 pixels
      // from the left.
      ImGui::GetWindowDrawList()->AddText(ImVec2(at.x + std::floor((float(b.w) - size.x) * 0.5f),
                                                 at.y + std::floor((float(b.h) - size.y) * 0.5f)),
                                          ToImColor(over ? box.mouse_color : box.button_color),
                                          shown.data(), shown.data() + shown.size());
      if (clicked && result == kDialogNothing) result = i;
    } else if (ImGui::Button(label.c_str(), ImVec2(float(b.w), float(b.h))) &&
               result == kDialogNothing) {
      result = i;
    }
    ImGui::PopFont();
    ImGui::PopStyleColor(4);
  }
  ImGui::End();
  // The window padding, border and background colour pushed before Begin must stay in force until
  // End, so they are popped only now.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  ImGui::Render();
  return result;
}

namespace {

// One piece of a wrapped line: a word (with the blanks after it) of a span.
struct RPiece {
  // span points into the paragraph being drawn, text is a view into that span's text, and width is
  // its measured width in the span's font.
  const RDialogSpan* span;
  std::string_view text;
  float width;
};

ImFont* SpanFont(const RDialogSpan& span) { return FontOf(span.font); }

// A line of pieces; its height is its tallest font's (or the given one's
// when empty), and the pieces stand on its bottom.
void DrawLine(const std::vector<RPiece>& line, int align, float avail, float empty_height) {
  // The total width is used for alignment; the height is empty_height only for an empty line, else
  // the largest font size among the pieces.
  float total = 0, height = line.empty() ? empty_height : 0;
  for (const RPiece& p : line) {
    total += p.width;
    height = std::max(height, SpanFont(*p.span)->FontSize);
  }
  const ImVec2 start = ImGui::GetCursorScreenPos();
  float x = start.x;
  // align 1 centres, 2 right-aligns, and any other value left-aligns; lines wider than avail start
  // at the left. For example, avail 300 and total 200 shift by 50 to centre or 100 to the right.
  if (align == 1) x += std::max(0.0f, (avail - total) * 0.5f);
  if (align == 2) x += std::max(0.0f, avail - total);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const RPiece& p : line) {
    const ImU32 color = ToImColor(p.span->color);
    ImFont* font = SpanFont(*p.span);
    // Each piece is lowered by the difference in font size, so all pieces share the line's bottom.
    draw->AddText(font, font->FontSize, ImVec2(x, start.y + height - font->FontSize), color,
                  p.text.data(), p.text.data() + p.text.size());
    if (p.span->underline)
      draw->AddLine(ImVec2(x, start.y + height - 1), ImVec2(x + p.width, start.y + height - 1),
                    color);
    x += p.width;
  }
  // Dummy moves the cursor by the line's size, so the next line starts below it and the scroll
  // area grows.
  ImGui::Dummy(ImVec2(std::max(1.0f, total), height));
}

// Greedy word wrap: each word is measured in its span's font and added until the next one would
// pass avail. A word alone on a line is kept even when wider, and '\n' ends a line at once. Pieces
// keep their span, so fonts, colours and underlines can change within a line.
void DrawParagraph(const RDialogParagraph& para, float avail) {
  // An empty line is as high as the font of the text around it.
  float height = para.spans.empty() ? FontOf(-1)->FontSize : SpanFont(para.spans[0])->FontSize;
  std::vector<RPiece> line;
  float width = 0;
  for (const RDialogSpan& span : para.spans) {
    std::string_view rest = span.text;
    ImFont* font = SpanFont(span);
    // height follows the current span's font, so a line ended by '\n' while empty is as high as
    // that span's font.
    height = font->FontSize;
    while (!rest.empty()) {
      if (rest.front() == '\n') {
        DrawLine(line, para.align, avail, height);
        line.clear();
        width = 0;
        rest.remove_prefix(1);
        continue;
      }
      // A word and the blanks after it.
      std::size_t end = 0;
      while (end < rest.size() && rest[end] != ' ' && rest[end] != '\n') ++end;
      while (end < rest.size() && rest[end] == ' ') ++end;
      const std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end);
      const float w =
          font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, word.data(), word.data() + word.size()).x;
      if (!line.empty() && width + w > avail) {
        DrawLine(line, para.align, avail, height);
        line.clear();
        width = 0;
      }
      line.push_back({&span, word, w});
      width += w;
    }
  }
  // The last line is always drawn, so an empty paragraph still takes one empty line's height.
  DrawLine(line, para.align, avail, height);
}

}  // namespace

int PlatformDialogPageFrame(const RDialogPage& page, std::vector<RDialogKey>& keys) {
  if (!Start()) return kDialogClosed;
  // Beside the game, no messages are read here and the result stays kDialogNothing unless the
  // close box is clicked; otherwise messages are read as for the other boxes.
  int result = page.beside ? kDialogNothing : ProcessMessages(RDialogLayout{}, &keys);

  NewFrameBeside(page.beside);
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  const float bar = page.framed ? ImGui::GetFrameHeight() : 0.0f;
  // Like the message box, the place is the client area's, with the title bar added above it.
  ImGui::SetNextWindowPos(ImVec2(float(page.x), float(page.y) - bar), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(float(page.w), float(page.h) + bar), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoScrollbar;
  if (!page.framed) flags |= ImGuiWindowFlags_NoTitleBar;
  bool open = true;
  const std::string caption = std::string(page.caption) + "###page";
  // Only a framed page gets a close box.
  ImGui::Begin(caption.c_str(), page.framed ? &open : nullptr, flags);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ToImVec(page.background));
  // A padding of 4 for the page text is pushed after Begin, so the outer window keeps zero
  // padding; AlwaysUseWindowPadding applies it to the borderless child.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
  ImGui::BeginChild(
      "page", ImVec2(0, 0), false,
      ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_AlwaysUseWindowPadding);
  if (page.paragraphs) {
    // Measured once, so every paragraph wraps to the same width.
    const float avail = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    for (const RDialogParagraph& para : *page.paragraphs) DrawParagraph(para, avail);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  ImGui::End();
  ImGui::PopStyleVar(2);
  if (!open) result = kDialogClosed;
  ImGui::Render();
  return result;
}

// Reuses a slot's texture while the size is unchanged and frees it when the size changes. pixels
// holds width×height 0xAARRGGBB values with a row stride of width. Start is needed, so this may
// create the interface.
bool PlatformDialogImageSet(int slot, int width, int height, const std::uint32_t* pixels) {
  if (slot < 0 || slot >= kDialogImageSlots || !Start() || width <= 0 || height <= 0) return false;
  CRenderDevice& device = RenderDevice();
  DialogState::Image& image = g_dialog.images[slot];
  if (image.texture && (image.w != width || image.h != height)) {
    device.FreeTexture(image.texture);
    image.texture = 0;
  }
  if (!image.texture) {
    int tw = 0, th = 0;
    image.texture = device.CreateTexture(width, height, false, &tw, &th);
    if (!image.texture) return false;
    // For example, a 300×200 picture in a 512×256 texture gives u 0.5859 and v 0.78125.
    image.u = tw > 0 ? float(width) / float(tw) : 1.0f;
    image.v = th > 0 ? float(height) / float(th) : 1.0f;
  }
  image.w = width;
  image.h = height;
  return device.FillTexture(image.texture, 0, 0, width, height, pixels, width);
}

bool PlatformDialogPictureSet(int width, int height, const std::uint32_t* pixels) {
  return PlatformDialogImageSet(0, width, height, pixels);
}

// Pictures without alpha are made opaque by setting every alpha byte to 0xFF; width and height are
// set once the file loads, even when the upload then fails.
bool PlatformDialogPictureLoad(const std::string& path, int& width, int& height) {
  RPicture picture;
  if (!PlatformLoadPicture(path, picture)) return false;
  if (!picture.has_alpha)
    for (std::uint32_t& p : picture.pixels) p |= 0xFF000000u;
  width = picture.width;
  height = picture.height;
  return PlatformDialogPictureSet(picture.width, picture.height, picture.pixels.data());
}

bool PlatformDialogImageHeld(int slot) {
  // Also false when no interface exists, since PlatformDialogEnd frees every slot.
  return slot >= 0 && slot < kDialogImageSlots && g_dialog.context && g_dialog.images[slot].texture;
}

// Shows slot 0's picture at (px, py) inside the window; NoInputs lets clicks pass through. Beside
// the game, no messages are read and the result is kDialogNothing.
int PlatformDialogSplashFrame(const RDialogSplash& splash, std::vector<RDialogKey>& keys) {
  if (!Start()) return kDialogClosed;
  const int result = splash.beside ? kDialogNothing : ProcessMessages(RDialogLayout{}, &keys);
  NewFrameBeside(splash.beside);
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(float(splash.x), float(splash.y)), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(float(splash.w), float(splash.h)), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ToImVec(splash.background));
  ImGui::Begin("###splash", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoInputs);
  if (splash.picture) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    AddImage(0, ImVec2(at.x + float(splash.px), at.y + float(splash.py)),
             ImVec2(at.x + float(splash.px + splash.pw), at.y + float(splash.py + splash.ph)));
  }
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  ImGui::Render();
  return result;
}

void PlatformSetClipboardText(std::string_view text) {
  // Copied into a std::string to get null-terminated text.
  SDL_SetClipboardText(std::string(text).c_str());
}

bool PlatformClipboardHasText() { return SDL_HasClipboardText() == SDL_TRUE; }

std::string PlatformGetClipboardText() {
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string copy(text);
  // The text SDL returns is copied and then released with SDL_free.
  SDL_free(text);
  return copy;
}

namespace {

// The file box's name line; it is refilled from the caller's string every frame, so the caller's
// string holds the text.
char g_name_buffer[1024];
// The colour box's field; InputText limits it to 7 bytes, six hex digits and the terminator.
char g_hex_buffer[16];

// Compared with the key field of the collected presses.
constexpr int kKeyBack = 8, kKeyEnter = 13, kKeyEscape = 27;

// Copies text into a fixed buffer of the interface's text lines.
template <std::size_t N>
void ToBuffer(std::string_view text, char (&buffer)[N]) {
  // Cut to N - 1 bytes to leave room for the terminating zero; for example, N = 16 holds at most
  // 15.
  const std::size_t n = std::min(text.size(), N - 1);
  text.copy(buffer, n);
  buffer[n] = 0;
}

bool Pressed(const std::vector<RDialogKey>& keys, int key) {
  for (const RDialogKey& k : keys)
    if (k.key == key) return true;
  return false;
}

// A window of the given size in the middle of the game window, cut to it.
void CentreNextWindow(float width, float height) {
  // Cut to the display less 16 pixels and centred; for example, 520 wide on a 500-wide display
  // becomes 484 at x = 8.
  const ImGuiIO& io = ImGui::GetIO();
  const ImVec2 size(std::min(width, io.DisplaySize.x - 16),
                    std::min(height, io.DisplaySize.y - 16));
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2(std::floor((io.DisplaySize.x - size.x) * 0.5f),
                                 std::floor((io.DisplaySize.y - size.y) * 0.5f)),
                          ImGuiCond_Always);
}

constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoMove;

}  // namespace

// act keeps only the frame's first action, and a close or quit read beforehand counts as first.
// Escape then overrides anything, and Enter accepts only when nothing else was chosen. Afterwards,
// name holds the name line's text.
RFileBoxResult PlatformFileBoxFrame(const RFileBoxDraw& box, std::string& name) {
  RFileBoxResult out;
  if (!Start()) {
    out.action = FileBoxAction::Cancel;
    return out;
  }
  std::vector<RDialogKey> keys;
  // Backspace goes up a folder only when the name was empty before and after the frame, so
  // deleting the last character doesn't also go up.
  const bool was_empty = name.empty();
  if (ProcessMessages(RDialogLayout{}, &keys) == kDialogClosed) out.action = FileBoxAction::Cancel;

  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  CentreNextWindow(520, 360);
  const std::string caption = std::string(box.caption) + "###files";
  ImGui::Begin(caption.c_str(), nullptr, kFixedWindow);
  auto act = [&out](FileBoxAction action, int index = -1) {
    if (out.action != FileBoxAction::None) return;
    out.action = action;
    out.index = index;
  };

  if (ImGui::Button("Up")) act(FileBoxAction::Up);
  ImGui::SameLine();
  ImGui::TextUnformatted(box.folder.data(), box.folder.data() + box.folder.size());

  const float line = ImGui::GetFrameHeightWithSpacing();
  // Room below the list: the button row, plus two lines for the name and type lines, plus one for
  // a note.
  const float below = line * (box.name_line ? 3.0f : 1.0f) + (box.note.empty() ? 0 : line);
  ImGui::BeginChild("entries", ImVec2(0, -below), true);
  if (box.entries) {
    const std::vector<std::string>& entries = *box.entries;
    for (int i = 0; i < int(entries.size()); ++i) {
      // Entries below folder_count are folders and are shown with a trailing '/'.
      const std::string label =
          (i < box.folder_count ? entries[i] + "/" : entries[i]) + "##" + std::to_string(i);
      if (ImGui::Selectable(label.c_str(), i == box.selected,
                            ImGuiSelectableFlags_AllowDoubleClick)) {
        // A double click opens the entry; a single click selects it.
        act(ImGui::IsMouseDoubleClicked(0) ? FileBoxAction::Open : FileBoxAction::Select, i);
      }
    }
  }
  ImGui::EndChild();

  if (box.name_line) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("File name:");
    ImGui::SameLine(110);
    ImGui::SetNextItemWidth(-1);
    if (box.focus_name) ImGui::SetKeyboardFocusHere();
    ToBuffer(name, g_name_buffer);
    ImGui::InputText("##name", g_name_buffer, sizeof g_name_buffer,
                     ImGuiInputTextFlags_AutoSelectAll);
    name = g_name_buffer;
    if (box.filters && !box.filters->empty()) {
      const std::vector<std::string>& filters = *box.filters;
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted("Files of type:");
      ImGui::SameLine(110);
      ImGui::SetNextItemWidth(-1);
      // Clamped so an out-of-range filter index still shows a valid entry.
      const int current = std::clamp(box.filter, 0, int(filters.size()) - 1);
      if (ImGui::BeginCombo("##filter", filters[current].c_str())) {
        for (int i = 0; i < int(filters.size()); ++i) {
          const std::string label = filters[i] + "##" + std::to_string(i);
          if (ImGui::Selectable(label.c_str(), i == current)) act(FileBoxAction::Filter, i);
        }
        ImGui::EndCombo();
      }
    }
  }
  if (!box.note.empty()) ImGui::TextUnformatted(box.note.data(), box.note.data() + box.note.size());
  const std::string accept = std::string(box.accept) + "##accept";
  if (ImGui::Button(accept.c_str(), ImVec2(80, 0))) act(FileBoxAction::Accept);
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0))) act(FileBoxAction::Cancel);
  ImGui::End();
  ImGui::Render();

  if (Pressed(keys, kKeyEscape)) out = {FileBoxAction::Cancel, -1};
  if (Pressed(keys, kKeyEnter)) act(FileBoxAction::Accept);
  if (Pressed(keys, kKeyBack) && was_empty && name.empty()) act(FileBoxAction::Up);
  return out;
}

void PlatformDialogMouse(int& x, int& y) {
  x = y = 0;
  SDL_GetMouseState(&x, &y);
}

int PlatformMenuBoxFrame(const RMenuBoxDraw& menu, std::vector<RDialogKey>& keys, int& hovered) {
  hovered = -1;
  if (!Start()) return kMenuDismissed;
  int result =
      ProcessMessages(RDialogLayout{}, &keys) == kDialogClosed ? kMenuDismissed : kDialogNothing;
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Kept inside the game window: the size is known from the first frame on.
  static ImVec2 last_size(0, 0);
  const ImGuiIO& io = ImGui::GetIO();
  // Pushed left or up so last frame's size fits in the display, and never past the top-left
  // corner.
  const float x = std::max(0.0f, std::min(float(menu.x), io.DisplaySize.x - last_size.x));
  const float y = std::max(0.0f, std::min(float(menu.y), io.DisplaySize.y - last_size.y));
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
  ImGui::Begin("###menu", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
  if (menu.items) {
    const std::vector<RMenuBoxItem>& items = *menu.items;
    for (int i = 0; i < int(items.size()); ++i) {
      const RMenuBoxItem& item = items[i];
      // An empty label draws a separator instead of an item.
      if (item.label.empty()) {
        ImGui::Separator();
        continue;
      }
      const std::string label = std::string(item.label) + "##" + std::to_string(i);
      const ImVec2 at = ImGui::GetCursorScreenPos();  // where the label's text starts
      if (ImGui::Selectable(label.c_str(), i == menu.lit) && result == kDialogNothing) result = i;
      if (ImGui::IsItemHovered()) hovered = i;
      // letter indexes a byte of the label, and an index out of range draws no underline. For
      // example, "Open" with letter 1 underlines from the width of "O" to the width of "Op".
      if (item.letter >= 0 && item.letter < int(item.label.size())) {
        // The item's letter, underlined.
        const char* text = item.label.data();
        const float x0 = at.x + ImGui::CalcTextSize(text, text + item.letter).x;
        const float x1 = x0 + ImGui::CalcTextSize(text + item.letter, text + item.letter + 1).x;
        const float under = at.y + ImGui::GetFontSize();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(x0, under), ImVec2(x1, under),
                                            ImGui::GetColorU32(ImGuiCol_Text));
      }
    }
  }
  last_size = ImGui::GetWindowSize();
  // AllowWhenBlockedByActiveItem keeps a click held on an item counting as inside.
  const bool inside = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  ImGui::End();
  // A left or right click outside the menu dismisses it when nothing was chosen.
  if (result == kDialogNothing && !inside && (ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1)))
    result = kMenuDismissed;
  ImGui::Render();
  return result;
}

// Returns 0 for OK or Enter, 1 for Cancel, Escape, a close or quit, else kDialogNothing. picked
// and typed tell whether the picker or the hex field changed this frame, and rgb holds components
// in 0..1.
int PlatformColorBoxFrame(const RColorBoxDraw& box, float (&rgb)[3], std::string& hex, bool& picked,
                          bool& typed) {
  picked = typed = false;
  if (!Start()) return 1;
  std::vector<RDialogKey> keys;
  int result = ProcessMessages(RDialogLayout{}, &keys) == kDialogClosed ? 1 : kDialogNothing;
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  CentreNextWindow(300, 340);
  const std::string caption = std::string(box.caption) + "###colour";
  ImGui::Begin(caption.c_str(), nullptr, kFixedWindow | ImGuiWindowFlags_NoScrollbar);
  ImGui::SetNextItemWidth(-1);
  picked = ImGui::ColorPicker3("##picker", rgb,
                               ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoSidePreview);
  ImGui::ColorButton("##chosen", ImVec4(rgb[0], rgb[1], rgb[2], 1), ImGuiColorEditFlags_NoTooltip,
                     ImVec2(40, 0));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Hex:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  if (box.focus_hex) ImGui::SetKeyboardFocusHere();
  ToBuffer(hex, g_hex_buffer);
  // The 7-byte limit allows six hex digits, and CharsHexadecimal rejects other characters.
  typed =
      ImGui::InputText("##hex", g_hex_buffer, 7,
                       ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_AutoSelectAll);
  hex = g_hex_buffer;
  if (ImGui::Button("OK", ImVec2(80, 0)) && result == kDialogNothing) result = 0;
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0)) && result == kDialogNothing) result = 1;
  ImGui::End();
  ImGui::Render();
  // Escape overrides OK, even when OK was clicked in the same frame.
  if (Pressed(keys, kKeyEscape)) result = 1;
  if (Pressed(keys, kKeyEnter) && result == kDialogNothing) result = 0;
  return result;
}
