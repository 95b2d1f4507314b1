# Fails when a source file of src/ includes a header of a layer its own layer
# may not depend on. Run as: cmake -DSOURCE_DIR=<repo> -P Check_Layers.cmake
#
# The layers, from the bottom. A layer may include its own headers and those
# of the layers listed as its dependencies, nothing else. The middle tier
# (run, graphics, sound, particles, structures) is ordered as well: the main
# loop advances the sound mix, room drawing reads the simulation's instances,
# particles draw through the drawing layer, so run may include sound,
# graphics may include run and particles may include both; the simulation
# reaches drawing only through the interface it declares. Network play sits
# over the game language, below the simulation, whose step services it.
set(deps_platform "")
set(deps_data "platform")
set(deps_code "platform;data")
set(deps_network "platform;data;code")
set(deps_run "platform;data;code;sound;network")
set(deps_graphics "platform;data;code;run;network")
set(deps_sound "platform;data;code")
set(deps_particles "platform;data;code;run;graphics;network")
set(deps_structures "platform;data;code")
set(deps_functions "platform;data;code;network;run;graphics;sound;particles;structures")
set(deps_dialogs "platform;data;code;network;run;graphics;sound;particles;structures;functions")
set(deps_runner "platform;data;code;network;run;graphics;sound;particles;structures;functions;dialogs")
set(layers platform data code network run graphics sound particles structures functions dialogs runner)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(violations "")
foreach(layer ${layers})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cpp)
  set(allowed ${layer} ${deps_${layer}})
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND layers ${target} known)
      list(FIND allowed ${target} ok)
      if(known GREATER -1 AND ok EQUAL -1)
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
        string(APPEND violations "  ${rel}: ${layer}/ may not include ${target}/ (${line})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Inside the platform layer the display sits above the window: the window
# unit may not include the display unit.
file(STRINGS ${SOURCE_DIR}/src/platform/Platform_Window.cpp window_includes
     REGEX "#include \"platform/Platform_Display.h\"")
file(STRINGS ${SOURCE_DIR}/src/platform/Platform_Window.h window_header_includes
     REGEX "#include \"platform/Platform_Display.h\"")
if(window_includes OR window_header_includes)
  string(APPEND violations "  src/platform/Platform_Window: the window may not include the display\n")
endif()

if(violations)
  message(FATAL_ERROR "Includes that point up the layers:\n${violations}")
endif()
