#include "run/Run_Resources.h"

ResourceQueries g_resources = {
    [] { return 0; },
    [](int) { return false; },
    [](int, RObjectDefaults&) { return false; },
    [](int) { return -1; },
    [](int, int, int) -> CEvent* { return nullptr; },
    [](int) { return "<undefined>"; },
    [](int) { return false; },
    [](int, double) { return 0; },
    [](int, int) { return 0; },
    [](int, int) -> CEvent* { return nullptr; },
    [](int, RSpriteShape&) { return false; },
    [](CInstance*, CInstance*, CEvent*) {},
    [](const std::string&, CInstance*, CInstance*, std::string&) { return true; },
    [] {},
};
