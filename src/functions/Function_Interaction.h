// What the collision and interaction functions share with the other
// families: the candidates of a designator and whether the calling instance
// would meet one at a position.
#pragma once

#include <functional>

class CInstance;

// Calls visit(inst) for each live candidate of a designator that is `all`,
// an object (its family list) or an instance id, in list order, until visit
// returns true.
void VisitCandidates(int target, const std::function<bool(CInstance*)>& visit);
// Whether self placed at (x, y) meets a live candidate of target (precise);
// with solid_only, only solid candidates count. Self is put back after.
bool PlaceMeetsTarget(CInstance* self, double x, double y, int target, bool solid_only);
