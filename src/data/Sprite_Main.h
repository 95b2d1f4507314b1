// The sprite store: the game's sprites by index, read from the sprites
// section, with the operations that add, replace, copy and delete sprites
// while the game runs.
#pragma once

#include <string>

#include "data/Resource_Store.h"
#include "data/Sprite_Class.h"

CResourceStore<CSprite>& SpriteStore();
// The sprite at an index, or null.
CSprite* GetSprite(int index);

// The sprites section: the resource list of sprite records.
bool LoadSprites(CStream& stream);

// A new slot named "__newsprite" + index holding the sprite loaded from
// file; -1 (and no slot) when loading fails.
int SpriteAdd(const std::string& file, int count, bool precise, bool transparent, bool smooth,
              bool preload, int xorigin, int yorigin);
// As SpriteAdd with the picture's own alpha (transparent, not smooth).
int SpriteAddWithAlpha(const std::string& file, int count, bool precise, bool preload, int xorigin,
                       int yorigin);
// The same into slot index (a new sprite when the slot is empty); false for
// an index outside the table or a file that cannot be loaded.
bool SpriteReplace(int index, const std::string& file, int count, bool precise, bool transparent,
                   bool smooth, bool preload, int xorigin, int yorigin);
bool SpriteReplaceWithAlpha(int index, const std::string& file, int count, bool precise,
                            bool preload, int xorigin, int yorigin);
// A new slot with a sprite in its default state.
int SpriteAddEmpty();
bool SpriteDelete(int index);
// A new slot with a copy of sprite index; -1 when it has no sprite.
int SpriteDuplicate(int index);
// Sprite index becomes a copy of sprite source.
bool SpriteAssign(int index, int source);
// Textures for every sprite (after the device is made).
void SpriteCreateAllTextures();
