#pragma once
// Runs tweens: moves a UI element's anchored position, an object's local scale or
// its world position from the value it has when the tween starts (after its
// delay) to a target, over a duration along an easing curve, in game time or in
// real time. A tween ends exactly on its target, then calls its on-complete.
//
//   kits::TweenRunner::MoveAnchored(*panel, {0, 0}, 1.0f,
//                                   {.ease = kits::Ease::EaseOutBack, .realTime = true});
//
// A new tween of the same property on the same object replaces the running one
// (without its on-complete). Tweens of a destroyed object are dropped silently.
// Tweens advance in LateUpdate, after Update and routines, starting with the
// frame after the one that created them. The runner is a hidden object that
// survives scene loads; it is created on first use.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "kits/tween/TweenOptions.h"

namespace engine {
class GameObject;
class RectTransform;
class Transform;
} // namespace engine

namespace kits {

using TweenId = uint32_t;  // 0 is never a tween

class TweenRunner : public engine::Component {
public:
    enum class Property : uint8_t { AnchoredPosition, LocalScale, Position };

    static TweenId MoveAnchored(engine::RectTransform& target, glm::vec2 to, float duration, TweenOptions options = {});
    static TweenId Scale(engine::Transform& target, glm::vec3 to, float duration, TweenOptions options = {});
    static TweenId Move(engine::Transform& target, glm::vec3 worldTo, float duration, TweenOptions options = {});

    // Stops tweens without calling their on-complete; the value stays where it is.
    static void Cancel(TweenId id);
    static void Cancel(const engine::GameObject& target);
    // True while a tween (waiting out its delay or running) has not finished.
    static bool IsTweening(TweenId id);
    static bool IsTweening(const engine::GameObject& target);
    // Tweens waiting or running in the current engine.
    static int ActiveCount();

    void LateUpdate() override;

private:
    struct Tween {
        TweenId id = 0;
        Property property = Property::Position;
        engine::Handle<engine::GameObject> object;
        engine::Handle<engine::RectTransform> rect;  // AnchoredPosition only
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        float duration = 0.0f;
        float delayLeft = 0.0f;
        double elapsed = 0.0;
        int64_t createdFrame = 0;
        Ease ease = Ease::Linear;
        bool realTime = false;
        bool started = false;
        bool finished = false;
        std::function<void()> onComplete;
    };

    // The runner of the current engine (created when there is none).
    static TweenRunner& Get();
    // The runner if one exists, without creating it.
    static TweenRunner* Existing();
    TweenId Add(Property property, engine::GameObject& object, engine::RectTransform* rect, glm::vec3 to,
                float duration, TweenOptions&& options);
    static bool Read(const Tween& t, glm::vec3& out);
    static void Write(const Tween& t, const glm::vec3& value);

    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;

    static inline engine::Static<engine::Handle<TweenRunner>> instance_{{}};
};

} // namespace kits
