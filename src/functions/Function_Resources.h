// What the resource function families share (Function_Resources.cpp and
// Function_Sprites.cpp).
#pragma once

#include <string>

#include "code/Variable_Value.h"
#include "data/Resource_Store.h"

// The result of a name getter: the name of an existing resource, else the
// empty string.
template <class T>
void ResourceNameResult(const CResourceStore<T>& store, int index, RValue& result) {
  result.SetString(RString(store.Exists(index) ? store.Name(index) : std::string()));
}
