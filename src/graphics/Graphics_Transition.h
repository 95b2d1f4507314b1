// Room transitions: the last picture of the old room blended into the first
// picture of the new one. The room end captures the old frame into a surface
// and sends all further drawing into a second surface; the room start, once
// the new room's first frame has landed there, plays the transition from the
// two surfaces over transition_steps + 1 frames. Twenty-one kinds are built
// in; a game may define its own kinds, each drawn by a function it names.
#pragma once

#include <string_view>

// Room end (with transition_kind): records the kind; when it exists, draws
// the old room's frame into a new surface and makes a second surface the
// drawing target. The current transition becomes -1 when a surface cannot
// be made, and nothing stays allocated.
void TransitionCapture(int kind);
// Room start after the first frame was drawn: plays the captured transition
// (or presents the frame when there is none); the frame ends in every case.
void TransitionPerform();
// Room start that draws no first frame: drawing goes back to the screen and
// the captured surfaces are freed, so the next frames show and nothing leaks.
void TransitionDrop();
// The kind recorded by the last capture (-1 after a failed one).
int TransitionCurrent();

// Defines kind (1 .. 999999) as the function of that name (a script first,
// then an extension function, then a built-in function). True when the name
// was found, also when the kind is out of range and nothing is defined.
bool TransitionDefine(int kind, std::string_view name);
// A built-in kind (1 .. 21) or a defined one.
bool TransitionExists(int kind);

// One frame of built-in kind 1 .. 21 at fraction f (0 .. 1) from the two
// surfaces onto the current target of w x h.
void TransitionDrawBuiltIn(int kind, double f, int old_surface, int new_surface, int w, int h);
