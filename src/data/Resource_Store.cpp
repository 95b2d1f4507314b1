/*
 * Each resource kind has one registration slot holding the store that currently answers for it.
 * The free functions look up by name, index and existence through that slot. A store remembers the
 * one it displaced, so destroying it restores the earlier store.
 */
#include "data/Resource_Store.h"

namespace {

// One registered store per kind; stores are module-level objects, so the
// table is function-local to be ready whatever the order of construction.
CResourceStoreBase*& Slot(ResourceKind kind) {
  // Zero-initialised: a kind answers as having no store until one is constructed.
  static CResourceStoreBase* stores[kResourceKindCount] = {};
  return stores[static_cast<int>(kind)];
}

}  // namespace

const char* ResourceKindName(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Object: return "object";
    case ResourceKind::Sprite: return "sprite";
    case ResourceKind::Sound: return "sound";
    case ResourceKind::Background: return "background";
    case ResourceKind::Path: return "path";
    case ResourceKind::Font: return "font";
    case ResourceKind::TimeLine: return "timeline";
    case ResourceKind::Script: return "script";
    case ResourceKind::Room: return "room";
  }
  return "";
}

// previous_ captures the current registrant before this store replaces it.
CResourceStoreBase::CResourceStoreBase(ResourceKind kind) : kind_(kind), previous_(Slot(kind)) {
  Slot(kind) = this;
}

CResourceStoreBase::~CResourceStoreBase() {
  // The slot is restored only while this store is still the registrant, so a later store that took
  // over stays registered.
  if (Slot(kind_) == this) Slot(kind_) = previous_;
}

CResourceStoreBase* ResourceStoreOf(ResourceKind kind) { return Slot(kind); }

int FindResourceByName(ResourceKind kind, std::string_view name) {
  const CResourceStoreBase* store = Slot(kind);
  return store ? store->IndexOf(name) : -1;
}

bool ResourceExists(ResourceKind kind, int index) {
  const CResourceStoreBase* store = Slot(kind);
  return store && store->Exists(index);
}

const std::string& ResourceName(ResourceKind kind, int index) {
  // Static, so the returned reference stays valid after the call.
  static const std::string kUndefined = "<undefined>";
  const CResourceStoreBase* store = Slot(kind);
  return store ? store->Name(index) : kUndefined;
}
