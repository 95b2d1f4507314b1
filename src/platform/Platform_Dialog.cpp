#include "platform/Platform_Dialog.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/Platform_Render.h"
#include "platform/Platform_Window.h"

namespace {

struct DialogState {
  ImGuiContext* context = nullptr;
  RTextureHandle font = 0;
  int scroll_frames = 0;              // frames left that scroll the text box to its end
  SDL_Cursor* game_cursor = nullptr;  // the game's pointer, put back afterwards
  int game_cursor_shown = SDL_ENABLE;
  std::vector<RVertex> vertices;  // one draw command's triangles
};
DialogState g_dialog;

// The interface is made when a modal loop starts and dropped when it ends.
bool Start() {
  if (g_dialog.context) return true;
  SDL_Window* window = PlatformMainWindow();
  CRenderDevice& device = RenderDevice();
  if (!window || !device.Exists()) return false;
  g_dialog.game_cursor = SDL_GetCursor();
  g_dialog.game_cursor_shown = SDL_ShowCursor(SDL_QUERY);
  g_dialog.context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGui::GetStyle().WindowRounding = 0;
  ImGui_ImplSDL2_InitForOpenGL(window, nullptr);

  // The font's glyph sheet as a device texture (bytes R, G, B, A to 0xAARRGGBB).
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&rgba, &w, &h);
  std::vector<std::uint32_t> argb(std::size_t(w) * std::size_t(h));
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const unsigned char* p = rgba + i * 4;
    argb[i] =
        std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  g_dialog.font = device.CreateTexture(w, h, false, nullptr, nullptr);
  if (g_dialog.font) device.FillTexture(g_dialog.font, 0, 0, w, h, argb.data(), w);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(g_dialog.font)));
  return true;
}

// The caption without its '&' marks ("&&" stays one '&').
std::string Shown(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// The letter after the caption's '&', lower case, or 0.
int AcceleratorOf(std::string_view caption) {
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
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && layout.default_button >= 0 &&
      layout.default_button < layout.button_count && layout.buttons[layout.default_button].visible)
    return layout.default_button;
  if (!(key.keysym.mod & KMOD_ALT) || sym < 'a' || sym > 'z') return kDialogNothing;
  for (int i = 0; i < layout.button_count; ++i)
    if (layout.buttons[i].visible && AcceleratorOf(layout.buttons[i].caption) == int(sym)) return i;
  return kDialogNothing;
}

// Reads the window messages into the interface. Key releases and size
// changes also reach the game's receiver, so that its key table and window
// size stay right while the modal window holds the messages.
int ProcessMessages(const RDialogLayout& layout) {
  int result = kDialogNothing;
  SDL_Window* window = PlatformMainWindow();
  SDL_Event e;
  bool have = SDL_WaitEventTimeout(&e, 20) != 0;
  while (have) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    RPlatformEvent out;
    switch (e.type) {
      case SDL_QUIT:
        result = kDialogClosed;
        break;
      case SDL_KEYDOWN:
        if (result == kDialogNothing) result = KeyButton(e.key, layout);
        break;
      case SDL_KEYUP:
        out.kind = PlatformEventKind::KeyUp;
        out.key = PlatformVirtualKey(e.key.keysym.sym);
        if (out.key) PlatformPostEvent(out);
        break;
      case SDL_WINDOWEVENT:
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

bool PlatformDialogAvailable() {
  if (PlatformHeadless() || !PlatformVideoReady()) return false;
  SDL_Window* window = PlatformMainWindow();
  const CRenderDevice& device = RenderDevice();
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) && device.Exists() &&
         !device.Headless();
}

int PlatformDialogFrame(const RDialogLayout& layout) {
  if (!Start()) return kDialogClosed;
  int result = ProcessMessages(layout);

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

  const float buttons_height = ImGui::GetFrameHeightWithSpacing();
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(1, 1, 1, 1));
  ImGui::BeginChild(
      "text", ImVec2(0, -buttons_height), true,
      ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_HorizontalScrollbar);
  if (layout.lines) {
    const std::vector<std::string>& lines = *layout.lines;
    ImGuiListClipper clipper;
    clipper.Begin(int(lines.size()));
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
        ImGui::TextUnformatted(lines[i].data(), lines[i].data() + lines[i].size());
  }
  // The text box's size is known from the second frame on.
  if (layout.scroll_to_end) g_dialog.scroll_frames = 2;
  if (g_dialog.scroll_frames > 0) {
    ImGui::SetScrollHereY(1.0f);
    --g_dialog.scroll_frames;
  }
  ImGui::EndChild();
  ImGui::PopStyleColor();

  // Buttons 80 pixels wide, narrower when a small game window cuts the row.
  int shown = 0;
  for (int i = 0; i < layout.button_count; ++i) shown += layout.buttons[i].visible;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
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
    const std::string label = Shown(b.caption) + "##" + std::to_string(i);
    if (ImGui::Button(label.c_str(), ImVec2(button_width, 0)) && result == kDialogNothing)
      result = i;
    if (!b.hint.empty() && ImGui::IsItemHovered())
      ImGui::SetTooltip("%.*s", int(b.hint.size()), b.hint.data());
  }
  ImGui::End();
  if (!open) result = kDialogClosed;
  ImGui::Render();
  return result;
}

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
  d.SetTransform(RTransform::World, MatrixIdentity());
  d.SetTransform(RTransform::View, MatrixIdentity());
  // Interface positions to the viewport, y down; the interface puts pixel
  // corners on whole numbers and the device pixel centres, hence half a
  // pixel.
  const ImVec2 pos = data->DisplayPos, size = data->DisplaySize;
  RMatrix p;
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
      const int x0 = std::max(0, int((cmd.ClipRect.x - pos.x) * scale.x));
      const int y0 = std::max(0, int((cmd.ClipRect.y - pos.y) * scale.y));
      const int x1 = std::min(view.w, int((cmd.ClipRect.z - pos.x) * scale.x + 0.999f));
      const int y1 = std::min(view.h, int((cmd.ClipRect.w - pos.y) * scale.y + 0.999f));
      if (x1 <= x0 || y1 <= y0) continue;
      d.SetScissor(true, {x0, y0, x1 - x0, y1 - y0});
      d.BindTexture(static_cast<RTextureHandle>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
      g_dialog.vertices.clear();
      for (unsigned k = 0; k < cmd.ElemCount; ++k) {
        const ImDrawVert& v = vtx[cmd.VtxOffset + idx[cmd.IdxOffset + k]];
        const std::uint32_t c = v.col;  // bytes R, G, B, A from the low end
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
  g_dialog.scroll_frames = 0;
  g_dialog.vertices = {};
}

void PlatformSetClipboardText(std::string_view text) {
  SDL_SetClipboardText(std::string(text).c_str());
}

bool PlatformClipboardHasText() { return SDL_HasClipboardText() == SDL_TRUE; }

std::string PlatformGetClipboardText() {
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string copy(text);
  SDL_free(text);
  return copy;
}
