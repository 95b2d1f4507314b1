// What the simulation asks of the resources it does not own: the objects
// (defaults of new instances, parents, event tables), the time lines and the
// sprites (image counts and collision boxes). Every query answers "none" for
// an index that names no resource. The entries default to the real resource
// stores; unit tests may install fakes (and restore the table afterwards).
#pragma once

#include <string>

class CInstance;
class CEvent;

// The values an object gives a new instance.
struct RObjectDefaults {
  int sprite_index = -1;
  int mask_index = -1;
  double depth = 0;
  bool solid = false;
  bool visible = true;
  bool persistent = false;
};

// The part of a sprite that instances need: its image count, its size, and
// the bounding box of its collision shape in sprite pixels, with its origin.
struct RSpriteShape {
  int images = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int xorigin = 0, yorigin = 0;
  bool precise = false;
  int width = 0, height = 0;  // the sprite's size in pixels
};

struct ResourceQueries {
  // Objects: the number of object slots, whether an index names an object.
  int (*object_count)();
  bool (*object_exists)(int index);
  bool (*object_defaults)(int index, RObjectDefaults& out);
  // The parent index as stored (may name no object); -1 for a missing object.
  int (*object_parent)(int index);
  // The action list of event (type, number) of exactly this object, when it
  // holds at least one action; null otherwise.
  CEvent* (*object_event)(int index, int type, int number);

  // Time lines: the moment count (0 for a missing time line), the first moment
  // whose step is at or after a position, a moment's step and action list.
  bool (*timeline_exists)(int index);
  int (*timeline_first_at_or_after)(int index, double position);
  int (*timeline_moment_time)(int index, int moment);
  CEvent* (*timeline_moment_event)(int index, int moment);

  // Sprites: false when the index names no sprite.
  bool (*sprite_shape)(int index, RSpriteShape& out);

  // Runs an action list for self and other (the action machinery).
  void (*run_actions)(CInstance* self, CInstance* other, CEvent* event);
  // Compiles a program and runs it for self and other, reporting its run-time
  // errors; false with the compiler's message when it does not compile.
  bool (*run_code)(const std::string& code, CInstance* self, CInstance* other,
                   std::string& compile_error);
  // Runs the library initialisation code (at every game start).
  void (*run_library_init)();
};

extern ResourceQueries g_resources;
