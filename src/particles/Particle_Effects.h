// The ready-made effects: twelve recipes (explosion, ring, ellipse,
// firework, smoke, smoke going up, star, spark, flare, cloud, rain, snow) in
// three sizes, played on two systems of their own: one below every
// instance (depth 100000) and one above them all (depth -100000). The
// systems and the effects' particle types are made on first use and kept
// for the rest of the run.
#pragma once

#include <cstdint>

// kind 0 .. 11 (others do nothing); size 0 small, 2 large, anything else
// medium; the colour is given to the particles made.
void EffectCreate(bool above, int kind, double x, double y, int size, std::int64_t colour);
// Removes the particles of both effect systems (effect_clear, room changes).
void EffectClear();
