/*
 * Gives a sprite's name for printing, or "null" without one.
 */
#include "engine/assets/SpriteCodec.h"

#include "engine/assets/Sprite.h"

namespace engine {

std::string SpriteNameOf(const Sprite* sprite) { return sprite ? sprite->name() : "null"; }

} // namespace engine
