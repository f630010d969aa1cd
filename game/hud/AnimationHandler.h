#pragma once
// The entrance animation of an interface panel, played every time the panel is
// enabled: a slide of its anchored position from `start` to `end`, or a grow from
// zero to the scale `end`. Waits and tweens run in real time, so panels opened
// while the game is paused animate too.
#include <glm/glm.hpp>

#include "engine/audio/AudioClipCodec.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/tween/Easing.h"

namespace engine {
class AudioSource;
}

namespace game {

class AnimationHandler : public engine::Component {
public:
    enum class AnimStates { Move = 0, Scale = 1 };
    friend constexpr auto EnumNames(AnimStates) {
        return std::to_array<engine::EnumName<AnimStates>>({{"Move", AnimStates::Move}, {"Scale", AnimStates::Scale}});
    }

    static constexpr float kSoundAfterMove = 0.5f;  // real time from the slide's start to its sound

    AnimStates _animStat = AnimStates::Move;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    float timeAnim = 1.0f;
    kits::Ease _animType = kits::Ease::EaseOutBack;
    float delay = 0.0f;
    const engine::AudioClip* animSound = nullptr;

    void Awake() override;
    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<AnimationHandler>& t);

private:
    engine::Routine Slide();
    engine::Routine Grow();
    void PlaySound();

    engine::Handle<engine::AudioSource> _audioSource;
};

} // namespace game
