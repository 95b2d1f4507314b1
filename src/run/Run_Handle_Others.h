// The geometric other events of a step: outside the room, intersecting its
// boundary, and outside or on the boundary of each visible view.
#pragma once

// Runs, in order, outside room, intersect boundary, then outside view and
// boundary of view for views 0..7 (only while views are enabled and the view
// is visible), for every instance of the objects that have each event. The
// tests read the instance's current box (or position, without a shape) at the
// moment it is tested; the events fire every step the condition holds.
void OutsideEvents();
