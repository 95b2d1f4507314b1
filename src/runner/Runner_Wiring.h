// The program's composition root: where the layers are joined. Each layer
// calls the layers below it directly; the few places where a lower layer
// must reach one above it (the interpreter reaching instances, rooms holding
// instances, resources making textures, the main loop drawing, the error
// channel showing its window) are named interfaces that are installed here,
// once, before anything runs.
#pragma once

// Installs every interface, the section readers of the game data and the
// built-in functions, variables and constants. Safe to call more than once.
void WireProgram();
