// Whether instances touch points, shapes and each other: the bounding box
// first, then, when a precise test is asked and the instance is precise, the
// pixel mask of its collision sprite.
#pragma once

class CInstance;

// True when the instance's box covers (px, py) (left <= px < right + 1, the
// same vertically) and, when `precise` is asked and the instance is precise,
// its mask covers the rounded point. A destroyed instance covers nothing.
bool CollidesPoint(const CInstance* inst, bool precise, double px, double py);
