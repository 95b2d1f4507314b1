// When two instances touch, when an instance covers a point, a rectangle, an
// ellipse or a line, and the collision phase of a step: collision events and
// the solid rule that puts colliding instances back where they were.
//
// Every test first looks at the instance's bounding box; when a precise test
// is asked and the instance is precise, the pixel masks of its collision
// sprite (mask_index, else sprite_index) decide, under its scale, angle and
// rounded position. Destroyed instances and instances without a collision
// sprite never collide.
#pragma once

class CInstance;

bool CollidesPoint(const CInstance* inst, bool precise, double px, double py);
bool CollidesRectangle(const CInstance* inst, bool precise, double x1, double y1, double x2,
                       double y2);
// The ellipse inscribed in the rectangle x1..x2, y1..y2.
bool CollidesEllipse(const CInstance* inst, bool precise, double x1, double y1, double x2,
                     double y2);
bool CollidesLine(const CInstance* inst, bool precise, double x1, double y1, double x2, double y2);
bool CollidesInstance(const CInstance* a, const CInstance* b, bool precise);

// The collision phase of a step: every pair of the collision pair list, the
// instances of the first object against those of the second, with both
// collision events and the solid rule.
void HandleCollisions();
