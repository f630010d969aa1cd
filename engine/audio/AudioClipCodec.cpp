/*
 * Gives a clip's name for printing, or "null" without one.
 */
#include "engine/audio/AudioClipCodec.h"

#include "engine/audio/AudioClip.h"

namespace engine {

std::string ClipNameOf(const AudioClip* clip) { return clip ? clip->name() : "null"; }

} // namespace engine
