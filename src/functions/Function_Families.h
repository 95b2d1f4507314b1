// The built-in functions and variables, registered from one place in a fixed
// order. A built-in function's identifier is its position in the function
// registry and a built-in variable's its position in the variable registry,
// so the lists in Function_Families.cpp decide every identifier; the order in
// which the program's units are linked or start plays no part.
//
// A program registers them first thing, before it compiles any game code.
// A new family defines its registration in its own unit, declares it below
// and takes its place in the list.
#pragma once

// Registers every built-in function, family by family. A second call does
// nothing.
void RegisterBuiltinFunctions();
// Registers every built-in variable: the instance variables, then the global
// ones. A second call does nothing.
void RegisterBuiltinVariables();

// The families, each registering its functions in its own order. Called only
// from RegisterBuiltinFunctions.
void RegisterDataStructureFunctions();  // Function_Data_Structures.cpp
void RegisterGameFunctions();           // Function_Game.cpp
void RegisterGraphicsFunctions();       // Function_Graphics.cpp: display, textures and tiles too
void RegisterInputFunctions();          // Function_IO.cpp
void RegisterCollisionFunctions();      // Function_Interaction.cpp
void RegisterInteractionFunctions();    // Function_Interaction.cpp
void RegisterMathFunctions();           // Function_Math.cpp
void RegisterMiscFunctions();           // Function_Misc.cpp
void RegisterFileFunctions();           // Function_Files.cpp
void RegisterSystemFunctions();  // Function_System.cpp: INI files, registry, parameters, programs
void RegisterTextFunctions();           // Function_Text.cpp: text drawing and font resources
void RegisterPathFunctions();           // Function_Paths.cpp
void RegisterMotionFunctions();         // Function_Motion.cpp: movement, paths followed, planning
void RegisterResourceFunctions();       // Function_Resources.cpp: scripts, objects, rooms...
void RegisterSpriteFunctions();         // Function_Sprites.cpp: sprites and backgrounds
void RegisterSoundFunctions();          // Function_Sound.cpp
void RegisterMultiplayerFunctions();    // Function_Multiplayer.cpp
void RegisterParticleFunctions();       // Function_Particles.cpp: particle systems and effects
void RegisterSurfaceFunctions();        // Function_Surfaces.cpp: surfaces and room transitions
void RegisterDialogFunctions();           // dialogs/Dialog_Functions.cpp: messages, high scores
void RegisterSplashFunctions();           // dialogs/Dialog_Splash_Functions.cpp
void RegisterActionFunctions();         // Function_Action.cpp: the drag-and-drop action library
void RegisterD3dFunctions();            // Function_D3d.cpp: 3D mode, shapes, transforms, models
