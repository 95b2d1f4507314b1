// Writer of sprite records for the game-file writer.
#pragma once

#include <string>

#include "data/Sprite_Class.h"
#include "pack/Pack_Game.h"

// The stored record of a sprite (version 542 and its images).
CStream SpriteRecord(const CSprite& sprite);
// Appends the sprite to the sprites section; returns its index.
int PackSprite(GameWriter& writer, const std::string& name, const CSprite& sprite);
