// The state of room drawing that game code reads and writes through built-in
// variables: the view being drawn, what the window caption shows, and the
// length of room transitions. Room drawing sets view_current while it draws
// each view and composes the caption from the rest after each frame.
#pragma once

#include "code/Variable_Value.h"

struct RRoomDrawState {
  int view_current = 0;  // the view being drawn; 0 outside drawing
  bool show_score = true;
  bool show_lives = false;
  bool show_health = false;
  // Set once the game assigned show_score (or used the caption action): the
  // score then shows even while it is 0.
  bool score_explicit = false;
  RString caption_score = "Score: ";
  RString caption_lives = "Lives: ";
  RString caption_health = "Health: ";
  int transition_steps = 80;  // frames of a room transition, never below 1
};

inline RRoomDrawState g_room_draw;
