// Event dispatch: finding an event through the parent chain, the per-event
// lists of objects that the step walks, and performing events for one
// instance, for all instances or for the instances of the listed objects.
// Every loop here stops as soon as a room change, game end, restart or load
// is pending.
#pragma once

#include <utility>
#include <vector>

class CEvent;
class CInstance;

enum : int {
  ev_create = 0,
  ev_destroy = 1,
  ev_alarm = 2,
  ev_step = 3,
  ev_collision = 4,
  ev_keyboard = 5,
  ev_mouse = 6,
  ev_other = 7,
  ev_draw = 8,
  ev_keypress = 9,
  ev_keyrelease = 10,
};
inline constexpr int kEventTypes = 11;
enum : int { ev_step_normal = 0, ev_step_begin = 1, ev_step_end = 2 };
enum : int {
  ev_outside = 0,
  ev_boundary = 1,
  ev_game_start = 2,
  ev_game_end = 3,
  ev_room_start = 4,
  ev_room_end = 5,
  ev_no_more_lives = 6,
  ev_animation_end = 7,
  ev_end_of_path = 8,
  ev_no_more_health = 9,
  ev_user0 = 10,
  ev_close_button = 30,
};

// The event (type, number) of an object, directly or inherited; `owner`
// receives the object that holds it. Null when there is none.
CEvent* FindEvent(int object, int type, int number, int* owner = nullptr);

// Builds the per-event object lists and the collision pairs (at every game
// start, and whenever an object's events or parent change).
void BuildEventLists();
// The ascending object indices that have (or inherit) event (type, number);
// empty beyond the type's bound.
const std::vector<int>& EventObjects(int type, int number);
// Every pair (A, B) for which A has a collision event with B.
const std::vector<std::pair<int, int>>& CollisionPairs();

// Runs an object's event (with inheritance) for self and other, with the
// current event set to it for the time it runs. Nothing while a request is
// pending.
void PerformEvent(CInstance* self, CInstance* other, int object, int type, int number);
// The event as the instance's own object receives it.
void PerformEventOf(CInstance* inst, CInstance* other, int type, int number);
// The event for every active instance that is not destroyed, in list order.
void PerformEventForAll(int type, int number);
// The event for every instance of every object listed for it.
void DispatchListed(int type, int number);
// Moment `moment` of a time line for an instance.
void PerformMoment(CInstance* inst, int timeline, int moment);

// Whether a room change, game end, restart or load is pending.
bool RequestPending();
