/*
 * Keeps the game's sprites in one indexed store, fills it from the sprites section, and adds,
 * replaces, copies and deletes entries while the game runs. Each load goes into a fresh CSprite
 * first, and only a sprite whose ReadFrom or LoadFromFile succeeded is placed in the store, so a
 * failed add stores nothing. Replacing into an occupied slot instead reloads the sprite already
 * there, which per its header stays untouched when the file cannot be read. Textures are not made
 * per sprite here: SpriteCreateAllTextures makes them for every stored sprite in one pass.
 */
#include "data/Sprite_Main.h"

#include <memory>

#include "data/Game_Sections.h"

// A function-local static, built on its first call, so any code that runs before main still gets a
// constructed store.
CResourceStore<CSprite>& SpriteStore() {
  static CResourceStore<CSprite> store(ResourceKind::Sprite);
  return store;
}

namespace {
// The store exists from program start, so names resolve before any load.
[[maybe_unused]] const bool store_made = (SpriteStore(), true);
}  // namespace

CSprite* GetSprite(int index) { return SpriteStore().Get(index); }

bool LoadSprites(CStream& stream) {
  CResourceStore<CSprite>& store = SpriteStore();
  // Emptied first so that the indices and names in the section become the store's own; each record
  // becomes a new sprite stored only after ReadFrom succeeds, and a false from the callback is
  // handed back to ReadResourceList.
  store.Clear();
  return ReadResourceList(stream, SectionVersion(GameSection::Sprites),
                          [&](int index, const std::string& name, CStream& s) {
                            auto sprite = std::make_unique<CSprite>();
                            if (!sprite->ReadFrom(s)) return false;
                            store.Set(index, name, std::move(sprite));
                            return true;
                          });
}

namespace {
// Takes its flags in a different order from LoadFromFile; the call below reorders them, so both
// lists must be kept in step when either changes.
int AddLoaded(const std::string& file, int count, bool alpha, bool precise, bool transparent,
              bool smooth, bool preload, int xorigin, int yorigin) {
  auto sprite = std::make_unique<CSprite>();
  if (!sprite->LoadFromFile(file, count, alpha, xorigin, yorigin, transparent, smooth, preload,
                            precise))
    return -1;
  return SpriteStore().Append(std::move(sprite));
}

bool ReplaceLoaded(int index, const std::string& file, int count, bool alpha, bool precise,
                   bool transparent, bool smooth, bool preload, int xorigin, int yorigin) {
  CResourceStore<CSprite>& store = SpriteStore();
  // Only slots inside the table can be replaced; an empty slot in range gets a new sprite named
  // "__newsprite" + index, for example "__newsprite7" for slot 7.
  if (index < 0 || index >= store.Count()) return false;
  if (CSprite* existing = store.Get(index))
    return existing->LoadFromFile(file, count, alpha, xorigin, yorigin, transparent, smooth,
                                  preload, precise);
  auto sprite = std::make_unique<CSprite>();
  if (!sprite->LoadFromFile(file, count, alpha, xorigin, yorigin, transparent, smooth, preload,
                            precise))
    return false;
  store.Set(index, "__newsprite" + std::to_string(index), std::move(sprite));
  return true;
}
}  // namespace

int SpriteAdd(const std::string& file, int count, bool precise, bool transparent, bool smooth,
              bool preload, int xorigin, int yorigin) {
  return AddLoaded(file, count, false, precise, transparent, smooth, preload, xorigin, yorigin);
}

int SpriteAddWithAlpha(const std::string& file, int count, bool precise, bool preload, int xorigin,
                       int yorigin) {
  // The alpha variant fixes transparent to true and smooth to false, whatever the sprite would
  // otherwise use.
  return AddLoaded(file, count, true, precise, true, false, preload, xorigin, yorigin);
}

bool SpriteReplace(int index, const std::string& file, int count, bool precise, bool transparent,
                   bool smooth, bool preload, int xorigin, int yorigin) {
  return ReplaceLoaded(index, file, count, false, precise, transparent, smooth, preload, xorigin,
                       yorigin);
}

bool SpriteReplaceWithAlpha(int index, const std::string& file, int count, bool precise,
                            bool preload, int xorigin, int yorigin) {
  return ReplaceLoaded(index, file, count, true, precise, true, false, preload, xorigin, yorigin);
}

int SpriteAddEmpty() { return SpriteStore().Append(std::make_unique<CSprite>()); }

bool SpriteDelete(int index) {
  // Exists guards the removal, so deleting an empty or out-of-range slot returns false and changes
  // nothing.
  if (!SpriteStore().Exists(index)) return false;
  SpriteStore().Remove(index);
  return true;
}

int SpriteDuplicate(int index) {
  // The copy always goes to a new slot appended to the table; its index is returned.
  const CSprite* source = GetSprite(index);
  if (!source) return -1;
  auto sprite = std::make_unique<CSprite>();
  sprite->CopyFrom(*source);
  return SpriteStore().Append(std::move(sprite));
}

bool SpriteAssign(int index, int source) {
  CResourceStore<CSprite>& store = SpriteStore();
  const CSprite* from = store.Get(source);
  // The source is checked before the target, so an empty source fails even when index is valid.
  if (!from || index < 0 || index >= store.Count()) return false;
  if (CSprite* to = store.Get(index)) {
    to->CopyFrom(*from);
    return true;
  }
  auto sprite = std::make_unique<CSprite>();
  sprite->CopyFrom(*from);
  store.Set(index, "__newsprite" + std::to_string(index), std::move(sprite));
  return true;
}

void SpriteCreateAllTextures() {
  CResourceStore<CSprite>& store = SpriteStore();
  // Get yields null for empty slots, which are skipped.
  for (int i = 0; i < store.Count(); ++i)
    if (CSprite* s = store.Get(i)) s->CreateTextures();
}
