/*
 * Runs the debug window as a second SDL window with its own OpenGL 3.3 core context and its own
 * Dear ImGui context. CurrentDebugContext switches these in around every use, so the game's
 * context and interface stay current the rest of the time. PlatformDebugWindowOpen installs
 * TakeEvent as the platform's event filter; it passes the window's own messages to its interface
 * and records close clicks, Enter and Escape presses, and shortcut keys. PlatformDebugWindowDraw
 * builds one Frame from an RDebugWindowFrame, and clicks append command indices to g_debug.chosen,
 * which PlatformDebugWindowTakeCommands hands out and empties. Ask and Message run their own event
 * loop through Modal until they are answered.
 */
#include "platform/Platform_Debug_Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <utility>

#include "platform/Platform_Window.h"

namespace {

// Holds all the state of the single debug window; a null window means closed, and
// PlatformDebugWindowClose resets the whole struct to its defaults.
struct DebugWindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ImGuiContext* gui = nullptr;
  std::vector<int> chosen;                   // commands chosen since the last take
  const RDebugWindowFrame* frame = nullptr;  // the last frame drawn (for shortcuts)
  // A copy of the last drawn frame's commands, so TakeEvent can match shortcut keys between draws;
  // its indices are the same as in f.commands.
  std::vector<RDebugWindowCommand> shortcuts;
  // Enter and Escape pressed since the last frame: read from the messages
  // here, since a press and release within one frame would not reach the
  // interface as a press.
  bool enter = false, escape = false;
};
DebugWindowState g_debug;

// Makes the window's drawing context and interface current; restores the
// game's on destruction.
class CurrentDebugContext {
 public:
  // Saves the caller's current GL window, GL context and ImGui context before switching to the
  // debug window's.
  CurrentDebugContext()
      : window_(SDL_GL_GetCurrentWindow()),
        context_(SDL_GL_GetCurrentContext()),
        gui_(ImGui::GetCurrentContext()) {
    SDL_GL_MakeCurrent(g_debug.window, g_debug.context);
    ImGui::SetCurrentContext(g_debug.gui);
  }
  ~CurrentDebugContext() {
    ImGui::SetCurrentContext(gui_);
    // When the game had no current GL window or context, no GL context is made current again, but
    // the saved ImGui context is always restored.
    if (window_ && context_) SDL_GL_MakeCurrent(window_, context_);
  }
  // Not copyable, so the saved contexts are restored exactly once.
  CurrentDebugContext(const CurrentDebugContext&) = delete;
  CurrentDebugContext& operator=(const CurrentDebugContext&) = delete;

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  ImGuiContext* gui_;
};

// Maps an SDL key to the command key numbering: Delete and F4 get kDebugKeyDelete and kDebugKeyF4,
// and every other key keeps its SDL code.
int ShortcutKey(const SDL_Keysym& key) {
  if (key.sym == SDLK_DELETE) return kDebugKeyDelete;
  if (key.sym == SDLK_F4) return kDebugKeyF4;
  return key.sym;
}

// The window's own messages: handed to its interface, its shortcuts and
// close button turned into commands. Other windows' messages stay with the
// game.
bool TakeEvent(const void* event) {
  // True means the message belonged to this window and was consumed; false for other windows, for
  // types without a window id, or when no window is open.
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  if (!g_debug.window) return false;
  const Uint32 id = SDL_GetWindowID(g_debug.window);
  Uint32 of = 0;
  // Only these message types carry a window id; any other type, quit included, is left to the
  // game.
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      of = e.key.windowID;
      break;
    case SDL_TEXTINPUT:
      of = e.text.windowID;
      break;
    case SDL_MOUSEMOTION:
      of = e.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      of = e.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      of = e.wheel.windowID;
      break;
    case SDL_WINDOWEVENT:
      of = e.window.windowID;
      break;
    default:
      return false;
  }
  if (of != id) return false;
  {
    // Processed with the debug interface current, so the input lands in its ImGui context and not
    // in the game's.
    CurrentDebugContext current;
    ImGui_ImplSDL2_ProcessEvent(&e);
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
    g_debug.chosen.push_back(kDebugClosed);
  // Enter and Escape are flagged on every press, auto-repeat included, for the OK and Cancel
  // buttons of Modal's popups.
  if (e.type == SDL_KEYDOWN) {
    const SDL_Keycode sym = e.key.keysym.sym;
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) g_debug.enter = true;
    if (sym == SDLK_ESCAPE) g_debug.escape = true;
  }
  // Shortcuts fire only on the first press, not on auto-repeat. The first enabled command whose
  // key and exact Ctrl/Alt state match wins, and commands with key 0 never match.
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    const int key = ShortcutKey(e.key.keysym);
    for (std::size_t i = 0; i < g_debug.shortcuts.size(); ++i) {
      const RDebugWindowCommand& c = g_debug.shortcuts[i];
      if (c.key && c.key == key && c.ctrl == ctrl && c.alt == alt && c.enabled) {
        g_debug.chosen.push_back(static_cast<int>(i));
        break;
      }
    }
  }
  return true;
}

// Shows the hint for the last item while the pointer is over it; "%.*s" prints a string_view that
// is not null-terminated, without interpreting any '%' in it.
void Tooltip(std::string_view hint) {
  if (!hint.empty() && ImGui::IsItemHovered())
    ImGui::SetTooltip("%.*s", static_cast<int>(hint.size()), hint.data());
}

// Drops each '&' that has a character after it and keeps that character, so "&&" gives one '&' and
// "&File" gives "File"; a trailing '&' is kept.
std::string Label(std::string_view caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// Lists commands [from, to) of f as menu items; a click records the command's index in f.commands.
// An empty shortcut passes null, so no shortcut text is shown.
void Menu(const char* name, const RDebugWindowFrame& f, int from, int to) {
  if (!ImGui::BeginMenu(name)) return;
  for (int i = from; i < to; ++i) {
    const RDebugWindowCommand& c = f.commands[i];
    // Copied into a std::string because MenuItem needs null-terminated shortcut text.
    const std::string shortcut(c.shortcut);
    if (ImGui::MenuItem(Label(c.caption).c_str(), shortcut.empty() ? nullptr : shortcut.c_str(),
                        false, c.enabled))
      g_debug.chosen.push_back(i);
    Tooltip(c.hint);
  }
  ImGui::EndMenu();
}

// The loop runs to rows inclusive, adding one empty row after the last expression that can also be
// selected. Clicking a row writes its index to *f.selected when that pointer is set. The header
// row stays frozen while the grid scrolls, and a negative height leaves that much room below the
// grid.
void Grid(const RDebugWindowFrame& f, float height) {
  if (!f.expressions || !f.values) return;
  if (!ImGui::BeginTable(
          "watches", 2,
          ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable,
          ImVec2(0, height)))
    return;
  ImGui::TableSetupColumn("Expression");
  ImGui::TableSetupColumn("Value");
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableHeadersRow();
  const int rows = static_cast<int>(f.expressions->size());
  for (int r = 0; r <= rows; ++r) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    // Gives each row its own ID, so rows with equal text don't clash; "##row" keeps an empty
    // expression a valid label.
    ImGui::PushID(r);
    const bool selected = f.selected && *f.selected == r;
    const std::string text = r < rows ? (*f.expressions)[r] : std::string();
    if (ImGui::Selectable((text + "##row").c_str(), selected,
                          ImGuiSelectableFlags_SpanAllColumns) &&
        f.selected)
      *f.selected = r;
    ImGui::TableSetColumnIndex(1);
    // A value is shown only where both lists have the row, so a values list shorter than the
    // expressions leaves cells empty.
    if (r < rows && r < static_cast<int>(f.values->size()))
      ImGui::TextUnformatted((*f.values)[r].c_str());
    ImGui::PopID();
  }
  ImGui::EndTable();
}

// Each visible text is its own ImGui window, and its close box clears *t.visible through Begin.
// The "##index" suffix keeps windows with equal titles apart. Save and Print record kDebugSaveText
// or kDebugPrintText plus the text's index.
void Texts(const RDebugWindowFrame& f) {
  for (std::size_t i = 0; i < f.texts.size(); ++i) {
    const RDebugWindowText& t = f.texts[i];
    if (!t.visible || !*t.visible || !t.lines) continue;
    const std::string title = std::string(t.title) + "##" + std::to_string(i);
    // Uses 360 by 300 only the first time; after that the player's own size stays.
    ImGui::SetNextWindowSize(ImVec2(360, 300), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(title.c_str(), t.visible)) {
      const int index = static_cast<int>(i);
      if (ImGui::Button("Save")) g_debug.chosen.push_back(kDebugSaveText + index);
      Tooltip("Save the information");
      ImGui::SameLine();
      if (ImGui::Button("Print")) g_debug.chosen.push_back(kDebugPrintText + index);
      Tooltip("Print the information");
      ImGui::BeginChild(
          "text", ImVec2(0, 0), true,
          ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_HorizontalScrollbar);
      for (const std::string& line : *t.lines) ImGui::TextUnformatted(line.c_str());
      ImGui::EndChild();
    }
    // End is called even when Begin returns false, as ImGui requires.
    ImGui::End();
  }
}

// Draws one frame with the debug contexts current: it starts the backend and ImGui frames, runs
// body to build the interface, clears the whole drawable, renders and swaps. The viewport follows
// the current display size, so resizing the window works.
template <typename F>
void Frame(F&& body) {
  CurrentDebugContext current;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  body();
  ImGui::Render();
  const ImGuiIO& io = ImGui::GetIO();
  glViewport(0, 0, static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y));
  glClearColor(0.9f, 0.9f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(g_debug.window);
}

// Runs frames of a modal question or message until `body` returns false;
// the game's messages wait, the close button cancels.
template <typename F>
void Modal(F&& body) {
  bool open = true;
  // The flags are cleared first, so a press from before the question cannot answer it at once.
  g_debug.enter = g_debug.escape = false;
  while (open && g_debug.window) {
    SDL_Event e;
    // Drains all pending messages. Those for the debug window go through TakeEvent; among the
    // others, only quit is acted on, and it ends the loop.
    while (SDL_PollEvent(&e)) {
      if (!TakeEvent(&e) && e.type == SDL_QUIT) open = false;
    }
    // Close-button commands are removed here and end the loop; other chosen commands stay for
    // PlatformDebugWindowTakeCommands after the modal ends.
    std::erase_if(g_debug.chosen, [&](int c) {
      if (c == kDebugClosed) open = false;
      return c == kDebugClosed;
    });
    if (!open) break;
    // body returns whether to keep going; the Enter and Escape flags it saw are cleared
    // afterwards, so each press counts for one frame only.
    Frame([&] { open = body(); });
    g_debug.enter = g_debug.escape = false;
    SDL_Delay(15);
  }
}

// Centres the next window on the display (pivot 0.5, 0.5) and opens popup id; it is called every
// frame, which ImGui allows while the popup is already open.
void CenteredPopup(const char* id) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::OpenPopup(id);
}

}  // namespace

// A second call while the window is open returns true and changes nothing. The game's GL window
// and context are saved first because SDL_GL_CreateContext makes the new context current.
bool PlatformDebugWindowOpen(std::string_view caption, int x, int y, int width, int height) {
  if (g_debug.window) return true;
  if (PlatformHeadless() || !PlatformVideoReady()) return false;
  SDL_Window* game_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext game_context = SDL_GL_GetCurrentContext();
  const std::string title(caption);
  g_debug.window = SDL_CreateWindow(
      title.c_str(), x, y, width, height,
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SHOWN);
  if (!g_debug.window) return false;
  // The requested size is also the minimum, so the window can only grow.
  SDL_SetWindowMinimumSize(g_debug.window, width, height);
  // These attributes apply to the context created next and match the "#version 330 core" given to
  // the OpenGL backend.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  g_debug.context = SDL_GL_CreateContext(g_debug.window);
  if (!g_debug.context) {
    SDL_DestroyWindow(g_debug.window);
    g_debug.window = nullptr;
    return false;
  }
  // Swap interval 0: swapping this window does not wait for vertical sync.
  SDL_GL_SetSwapInterval(0);
  ImGuiContext* game_gui = ImGui::GetCurrentContext();
  g_debug.gui = ImGui::CreateContext();
  ImGui::SetCurrentContext(g_debug.gui);
  ImGuiIO& io = ImGui::GetIO();
  // This interface writes no ini or log file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The pointer's shape is shared by every window: it stays the game's.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsLight();
  ImGui_ImplSDL2_InitForOpenGL(g_debug.window, g_debug.context);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // The game's ImGui context and GL context are made current again before returning.
  ImGui::SetCurrentContext(game_gui);
  if (game_window && game_context) SDL_GL_MakeCurrent(game_window, game_context);
  PlatformSetEventFilter(&TakeEvent);
  return true;
}

bool PlatformDebugWindowIsOpen() { return g_debug.window != nullptr; }

// The filter is removed first, so no message reaches TakeEvent while the contexts are torn down.
// The backends shut down with the debug contexts current; then the ImGui context, the GL context
// and the window are destroyed.
void PlatformDebugWindowClose() {
  if (!g_debug.window) return;
  PlatformSetEventFilter(nullptr);
  {
    CurrentDebugContext current;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  ImGui::DestroyContext(g_debug.gui);
  SDL_GL_DeleteContext(g_debug.context);
  SDL_DestroyWindow(g_debug.window);
  g_debug = DebugWindowState{};
}

// std::exchange hands out the list and leaves an empty one, so each chosen command is returned
// exactly once.
std::vector<int> PlatformDebugWindowTakeCommands() { return std::exchange(g_debug.chosen, {}); }

// Shortcuts are copied from f on every draw, so TakeEvent matches the latest frame's commands. The
// main window fills the display and stays behind the text windows. The menus take commands [0,
// menu_split), [menu_split, menu_split2) and [menu_split2, command_count).
void PlatformDebugWindowDraw(const RDebugWindowFrame& f) {
  if (!g_debug.window) return;
  g_debug.shortcuts.assign(f.commands, f.commands + f.command_count);
  Frame([&] {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##debug", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_MenuBar |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings);
    if (ImGui::BeginMenuBar()) {
      Menu("Game", f, 0, f.menu_split);
      Menu("Watches", f, f.menu_split, f.menu_split2);
      Menu("Tools", f, f.menu_split2, f.command_count);
      ImGui::EndMenuBar();
    }
    // Commands marked tool also become buttons in one row; disabled ones are greyed out and cannot
    // be clicked.
    for (int i = 0; i < f.command_count; ++i) {
      const RDebugWindowCommand& c = f.commands[i];
      if (!c.tool) continue;
      ImGui::BeginDisabled(!c.enabled);
      if (ImGui::Button(Label(c.caption).c_str())) g_debug.chosen.push_back(i);
      ImGui::EndDisabled();
      Tooltip(c.hint);
      ImGui::SameLine();
    }
    // Ends the tool row left open by the last SameLine.
    ImGui::NewLine();
    // The grid takes the remaining height less one line, which the status panels use.
    Grid(f, -ImGui::GetFrameHeightWithSpacing());
    // Places three panels at 0, 1/3 and 2/3 of the width; for example, at 900 pixels they start at
    // 0, 300 and 600.
    for (int p = 0; p < 3; ++p) {
      if (p) ImGui::SameLine(io.DisplaySize.x * p / 3);
      ImGui::TextUnformatted(f.panels[p].data(), f.panels[p].data() + f.panels[p].size());
    }
    ImGui::End();
    // Text windows are drawn after End, as top-level windows of their own.
    Texts(f);
  });
}

// The offered answer is copied into a 1024-byte buffer, cut to 1023 bytes to keep the terminating
// zero. OK, Enter in the field or an Enter press seen by TakeEvent accept the answer and copy the
// buffer back. Cancel, Escape or the close button leave answer unchanged and return false.
bool PlatformDebugWindowAsk(std::string_view title, std::string_view prompt, std::string& answer) {
  if (!g_debug.window) return false;
  char buffer[1024] = {};
  answer.copy(buffer, sizeof buffer - 1);
  bool ok = false, first = true;
  const std::string id = std::string(title) + "##ask";
  Modal([&] {
    CenteredPopup(id.c_str());
    bool go_on = true;
    if (ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::TextUnformatted(prompt.data(), prompt.data() + prompt.size());
      // Focus is set only in the first frame; setting it every frame would keep pulling focus back
      // to the field.
      if (first) ImGui::SetKeyboardFocusHere();
      first = false;
      const bool entered =
          ImGui::InputText("##answer", buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue);
      if (ImGui::Button("OK") || entered || g_debug.enter) ok = true, go_on = false;
      ImGui::SameLine();
      if (ImGui::Button("Cancel") || g_debug.escape) go_on = false;
      ImGui::EndPopup();
    }
    return go_on;
  });
  if (ok) answer = buffer;
  return ok;
}

// OK, Enter or Escape closes the message; the popup has no title bar.
void PlatformDebugWindowMessage(std::string_view text) {
  if (!g_debug.window) return;
  Modal([&] {
    CenteredPopup("##message");
    bool go_on = true;
    if (ImGui::BeginPopupModal("##message", nullptr,
                               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
      ImGui::TextUnformatted(text.data(), text.data() + text.size());
      if (ImGui::Button("OK") || g_debug.enter || g_debug.escape) go_on = false;
      ImGui::EndPopup();
    }
    return go_on;
  });
}
