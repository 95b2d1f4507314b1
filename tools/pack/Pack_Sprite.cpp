/*
 * Turns a sprite into its stored record through CSprite::WriteTo and appends it to the sprites
 * section.
 */
#include "pack/Pack_Sprite.h"

CStream SpriteRecord(const CSprite& sprite) {
  CStream s;
  sprite.WriteTo(s);
  return s;
}

int PackSprite(GameWriter& writer, const std::string& name, const CSprite& sprite) {
  return writer.AddRecord(GameSection::Sprites, name, SpriteRecord(sprite));
}
