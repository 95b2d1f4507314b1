// The tile functions of the graphics family (registered in its order).
#pragma once

void RegisterTileFunctions();
