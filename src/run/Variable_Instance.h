// The built-in variables of the running instance, registered in their fixed
// order (the first entries of the registry).
#pragma once

void RegisterInstanceVariables();
