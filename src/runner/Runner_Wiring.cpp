#include "runner/Runner_Wiring.h"

#include "code/Action_Class.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Instance_Seam.h"
#include "data/Background_Class.h"
#include "data/Extension_Package.h"
#include "data/Font_Class.h"
#include "data/Game_Sections.h"
#include "data/Included_File.h"
#include "data/Path_Class.h"
#include "data/Room_Class.h"
#include "data/Sprite_Main.h"
#include "data/Texture_Seam.h"
#include "dialogs/Dialog_Error.h"
#include "dialogs/Dialog_File.h"
#include "dialogs/Dialog_Highscore.h"
#include "dialogs/Dialog_Info.h"
#include "dialogs/Dialog_Menu.h"
#include "dialogs/Dialog_Message.h"
#include "dialogs/Dialog_Overlay.h"
#include "dialogs/Dialog_Splash.h"
#include "functions/Function_Extensions.h"
#include "functions/Function_Families.h"
#include "graphics/Graphics_Start.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Room_Draw.h"
#include "particles/Particle_Effects.h"
#include "particles/Particle_System.h"
#include "run/IO_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Command.h"
#include "run/Run_Extensions.h"
#include "run/Run_Main.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Main.h"

namespace {

// The readers of the sections whose resources the runner loads; the others
// keep their default readers.
void InstallSectionReaders() {
  SetSectionLoader(GameSection::Sounds, &LoadSounds);
  SetSectionLoader(GameSection::Sprites, &LoadSprites);
  SetSectionLoader(GameSection::Backgrounds, &LoadBackgrounds);
  SetSectionLoader(GameSection::Paths, &LoadPaths);
  SetSectionLoader(GameSection::Scripts, &LoadScripts);
  SetSectionLoader(GameSection::Fonts, &LoadFonts);
  SetSectionLoader(GameSection::TimeLines, &LoadTimeLineActions);
  SetSectionLoader(GameSection::Objects, &LoadObjectActions);
  SetSectionLoader(GameSection::Rooms, &LoadRooms);
  SetSectionLoader(GameSection::IncludedFiles, &LoadIncludedFiles);
  SetSectionLoader(GameSection::ExtensionPackages, &LoadExtensionPackages);
}

}  // namespace

void WireProgram() {
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  InstallSectionReaders();
  // Game code sees the instances of the current room; rooms hold instances.
  g_instances = InstancesForCode();
  g_room_instances = InstancesForRooms();
  // Game code calls the functions of the extension packages; every game
  // start and end runs their initialisation and finalisation.
  g_extension_functions = ExtensionFunctionSeam{
      .find = &FindExtensionFunction,
      .argument_count = &ExtensionArgumentCount,
      .call = &CallExtensionFunction,
  };
  g_run_extensions = RunExtensions{.initialize = &InitExtensions, .finalize = &FinalizeExtensions};
  // Resources become textures of the drawing device.
  g_texture_seam = TexturesForResources();
  // The main loop draws through the drawing layer.
  g_run_display = DisplayForRun();
  // Particle systems: updated by the main loop, drawn among the instances.
  g_run_particles = {.update_all = &PartSystemsUpdateAll, .clear_effects = &EffectClear};
  g_room_draw_particles = {.highest_depth_below = &PartSystemsHighestDepthBelow,
                           .draw_at = &PartSystemsDrawAt};
  // The error channel shows the error window over the game, clears the
  // input after it, and stops the game.
  g_error_form_view = ErrorFormOnScreen();
  // The message window, the high-score table, the file dialogs, menus and
  // the colour chooser show inside the game window.
  g_message_form_view = MessageFormOnScreen();
  g_highscore_view = HighscoreOnScreen();
  g_splash_view = SplashOnScreen();
  g_info_view = InfoOnScreen();
  g_file_dialog_view = FileDialogOnScreen();
  g_menu_view = MenuOnScreen();
  g_game_information_window = &GameInformationShow;
  // The game information and splashes shown beside the running game take
  // its keys and clicks while they show.
  g_input_overlays = OverlayInput();
  g_error_hooks = ErrorChannelHooks{
      .show_window = [](std::string_view message,
                        bool fatal) { return ErrorForm().ShowError(message, fatal); },
      .clear_input = &ClearInput,
      .stop_game = [] { g_run.pending_room = kRequestStop; },
  };
}
