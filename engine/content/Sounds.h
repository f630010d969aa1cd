#pragma once
// Sounds by name for kit and game code (content fields name theirs directly).
// The names are declared, so `fps validate` checks that each sound exists:
//
//   const engine::Sounds::Name kPullSound{"grenade_pull"};
//   if (const engine::AudioClip* clip = engine::Sounds::Find(kPullSound)) ...
#include "engine/core/SourceLocation.h"

#include "engine/content/DeclaredName.h"

namespace engine {

class AudioClip;

class Sounds {
public:
    struct Name : DeclaredName {
        explicit Name(const char* name, SourceLocation where = SourceLocation::current())
            : DeclaredName(Kind::Sound, name, where) {}
    };

    // content/sounds/<name>.wav, or a clip added in code; null when there is neither.
    static const AudioClip* Find(const Name& name);
};

} // namespace engine
