/*
 * Plays a panel's entrance each time it is enabled. OnEnable puts the panel in its starting state
 * at once and starts one of two coroutines, which wait out the delay, start a tween and play the
 * sound.
 */
#include "game/hud/AnimationHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentReflect.h"
#include "engine/ui/RectTransform.h"
#include "kits/tween/TweenRunner.h"

namespace game {

void AnimationHandler::Reflect(engine::TypeBuilder<AnimationHandler>& t) {
    t.Field("_animStat", &AnimationHandler::_animStat)
        .Field("start", &AnimationHandler::start)
        .Field("end", &AnimationHandler::end)
        .Field("timeAnim", &AnimationHandler::timeAnim)
        .Field("_animType", &AnimationHandler::_animType)
        .Field("delay", &AnimationHandler::delay)
        .Field("animSound", &AnimationHandler::animSound)
        .Field("_audioSource", &AnimationHandler::_audioSource);
}

void AnimationHandler::Awake() { _audioSource = GetComponent<engine::AudioSource>(); }

void AnimationHandler::OnEnable() {
    if (_animStat == AnimStates::Move) {
        // Set before the delay, so the panel waits at its start position instead of showing where
        // the last slide left it.
        if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({start.x, start.y});
        StartCoroutine(Slide());
    } else {
        transform().SetLocalScale(glm::vec3(0.0f));
        StartCoroutine(Grow());
    }
}

void AnimationHandler::PlaySound() {
    if (animSound && _audioSource) _audioSource->PlayOneShot(animSound);
}

engine::Routine AnimationHandler::Slide() {
    co_await engine::WaitForSecondsRealtime(delay);
    if (auto* rect = GetComponent<engine::RectTransform>())
        kits::TweenRunner::MoveAnchored(*rect, {end.x, end.y}, timeAnim, {.ease = _animType, .realTime = true});
    // Counted from the start of the slide, not its end: with delay 0.2 the sound comes 0.7 s after
    // enabling, whatever timeAnim is.
    co_await engine::WaitForSecondsRealtime(kSoundAfterMove);
    PlaySound();
}

engine::Routine AnimationHandler::Grow() {
    co_await engine::WaitForSecondsRealtime(delay);
    kits::TweenRunner::Scale(transform(), end, timeAnim, {.ease = _animType, .realTime = true});
    // The tween is not awaited, so the sound starts together with the growth.
    PlaySound();
}

} // namespace game
