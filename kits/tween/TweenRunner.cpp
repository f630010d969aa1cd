/*
 * Keeps all tweens in one vector on a single runner component and advances them once per frame.
 * The static calls add, cancel or query entries; LateUpdate waits out delays, captures start
 * values, writes eased values and calls on-completes. Replacing, cancelling and completing only
 * set the finished flag, and entries are erased solely at the end of LateUpdate. That lets an
 * on-complete add or cancel tweens while the loop is still walking the vector by index.
 */
#include "kits/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

namespace kits {

namespace {
// Summed frame times fall a hair short of the duration they add up to.
constexpr double kEndTolerance = 1e-6;

// Negative, infinite and NaN times become 0, meaning no delay or a jump to the target on the first
// step.
float SafeSeconds(float s) { return std::isfinite(s) && s > 0.0f ? s : 0.0f; }
} // namespace

// Null when there is no runner; cancels and queries then do nothing, while Get creates one.
TweenRunner* TweenRunner::Existing() { return instance_.get().get(); }

TweenRunner& TweenRunner::Get() {
    if (TweenRunner* runner = Existing()) return *runner;
    engine::GameObject* host = engine::GameObject::Create("TweenRunner");
    engine::DontDestroyOnLoad(host);
    TweenRunner* runner = host->AddComponent<TweenRunner>();
    runner->tweens_.reserve(32);
    instance_ = engine::Handle<TweenRunner>(runner);
    return *runner;
}

TweenId TweenRunner::MoveAnchored(engine::RectTransform& target, glm::vec2 to, float duration, TweenOptions options) {
    // The z of 0 only fills the shared vec3; Write drops it again.
    return Get().Add(Property::AnchoredPosition, target.gameObject(), &target, glm::vec3(to, 0.0f), duration,
                     std::move(options));
}

TweenId TweenRunner::Scale(engine::Transform& target, glm::vec3 to, float duration, TweenOptions options) {
    return Get().Add(Property::LocalScale, target.gameObject(), nullptr, to, duration, std::move(options));
}

TweenId TweenRunner::Move(engine::Transform& target, glm::vec3 worldTo, float duration, TweenOptions options) {
    return Get().Add(Property::Position, target.gameObject(), nullptr, worldTo, duration, std::move(options));
}

// The replaced tween is flagged rather than erased because this may run from an on-complete inside
// LateUpdate's loop. One still waiting out its delay is replaced too.
TweenId TweenRunner::Add(Property property, engine::GameObject& object, engine::RectTransform* rect, glm::vec3 to,
                         float duration, TweenOptions&& options) {
    // One tween per property and object: the newest wins.
    for (Tween& t : tweens_)
        if (!t.finished && t.property == property && t.object.get() == &object) t.finished = true;

    Tween t;
    t.id = nextId_++;
    // The unsigned counter wraps to 0 after its largest value, and 0 must never be handed out as
    // an id.
    if (nextId_ == 0) nextId_ = 1;
    t.property = property;
    t.object = &object;
    t.rect = rect;
    t.to = to;
    t.duration = SafeSeconds(duration);
    t.delayLeft = SafeSeconds(options.delay);
    // LateUpdate skips this frame, so frame time from before the tween existed is not counted.
    t.createdFrame = engine::Time::frameCount();
    t.ease = options.ease;
    t.realTime = options.realTime;
    t.onComplete = std::move(options.onComplete);
    tweens_.push_back(std::move(t));
    return tweens_.back().id;
}

// Returns false once the target is gone or being destroyed; LateUpdate then finishes the tween
// without its on-complete.
bool TweenRunner::Read(const Tween& t, glm::vec3& out) {
    engine::GameObject* object = t.object.get();
    if (!object || object->IsDestroying()) return false;
    switch (t.property) {
    case Property::AnchoredPosition: {
        engine::RectTransform* rect = t.rect.get();
        if (!rect || rect->IsDestroying()) return false;
        out = glm::vec3(rect->anchoredPosition(), 0.0f);
        return true;
    }
    case Property::LocalScale: out = object->transform().localScale(); return true;
    case Property::Position: out = object->transform().position(); return true;
    }
    return false;
}

// Uses the object unchecked, so call it only after Read has succeeded for the same tween in the
// same step.
void TweenRunner::Write(const Tween& t, const glm::vec3& v) {
    switch (t.property) {
    case Property::AnchoredPosition:
        if (engine::RectTransform* rect = t.rect.get()) rect->SetAnchoredPosition(glm::vec2(v));
        break;
    case Property::LocalScale: t.object->transform().SetLocalScale(v); break;
    case Property::Position: t.object->transform().SetPosition(v); break;
    }
}

void TweenRunner::LateUpdate() {
    const int64_t frame = engine::Time::frameCount();
    const float gameDt = engine::Time::deltaTime();
    const float realDt = engine::Time::unscaledDeltaTime();
    // Tweens added by on-complete calls wait for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // This reference is valid only until an on-complete runs, since a new tween can reallocate
        // the vector.
        Tween& t = tweens_[i];
        if (t.finished || t.createdFrame == frame) continue;
        glm::vec3 current;
        if (!Read(t, current)) {
            t.finished = true;
            continue;
        }
        float dt = t.realTime ? realDt : gameDt;
        if (!t.started) {
            t.delayLeft -= dt;
            if (t.delayLeft > kEndTolerance) continue;
            // With a delay of 0.1 and frames of 0.06, the second frame leaves -0.02, so the tween
            // starts 0.02 into its run.
            dt = -t.delayLeft;  // what is left of this frame after the delay
            t.delayLeft = 0.0f;
            t.started = true;
            // Captured only now, so changes made to the property during the delay count as the
            // starting point.
            t.from = current;
        }
        t.elapsed += dt;
        // A zero duration always ends here, which keeps the division below away from zero.
        if (t.elapsed + kEndTolerance >= t.duration) {
            Write(t, t.to);
            // Set before the callback, so IsTweening is already false for this tween when
            // on-complete asks.
            t.finished = true;
            if (t.onComplete) {
                // The call may add tweens (moving the vector), so it runs from a local.
                std::function<void()> done = std::move(t.onComplete);
                // A moved-from std::function has an unspecified state, so it is emptied
                // explicitly.
                t.onComplete = nullptr;
                done();
            }
            continue;
        }
        const float k = Easing::Evaluate(t.ease, static_cast<float>(t.elapsed / t.duration));
        // Back curves give k below 0 or above 1: from 0 to 100, k = 1.088 writes 108.8.
        Write(t, t.from + (t.to - t.from) * k);
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.finished; }),
                  tweens_.end());
}

// Flagging takes effect at once: a tween cancelled by an earlier one's on-complete is skipped in
// the same pass.
void TweenRunner::Cancel(TweenId id) {
    if (TweenRunner* runner = Existing())
        for (Tween& t : runner->tweens_)
            if (t.id == id) t.finished = true;
}

// Stops the object's tweens of every property, including those still in their delay.
void TweenRunner::Cancel(const engine::GameObject& target) {
    if (TweenRunner* runner = Existing())
        for (Tween& t : runner->tweens_)
            if (t.object.get() == &target) t.finished = true;
}

bool TweenRunner::IsTweening(TweenId id) {
    // The object test leaves out tweens whose target is gone but which LateUpdate has not swept
    // yet.
    if (TweenRunner* runner = Existing())
        for (const Tween& t : runner->tweens_)
            if (t.id == id && !t.finished && t.object) return true;
    return false;
}

bool TweenRunner::IsTweening(const engine::GameObject& target) {
    if (TweenRunner* runner = Existing())
        for (const Tween& t : runner->tweens_)
            if (!t.finished && t.object.get() == &target) return true;
    return false;
}

int TweenRunner::ActiveCount() {
    int n = 0;
    if (TweenRunner* runner = Existing())
        for (const Tween& t : runner->tweens_)
            if (!t.finished && t.object) ++n;
    return n;
}

} // namespace kits
