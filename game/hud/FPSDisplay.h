#pragma once
// The frame-time counter in the top-left corner: a smoothed frame time in
// milliseconds and frames per second, drawn in every GUI pass. One counter exists
// per process; it survives scene loads and a copy from a later scene removes itself.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class FPSDisplay : public engine::Component {
public:
    static constexpr float kSmoothing = 0.1f;  // share of each new frame time in the average

    static inline engine::Static<engine::Handle<FPSDisplay>> _instance{{}};

    void Awake() override;
    void Update() override;
    void OnGUI() override;

    // The counter's text as drawn in the last GUI pass.
    const std::string& text() const { return text_; }

    static void Reflect(engine::TypeBuilder<FPSDisplay>& t);

private:
    float deltaTime = 0.0f;  // smoothed unscaled frame time, seconds
    std::string text_;       // reused every pass: drawing does not allocate

    static inline engine::Static<bool> isCreated{false};
};

} // namespace game
