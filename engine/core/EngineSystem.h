#pragma once
// A backend that takes part in the frame (physics, navigation, UI input, audio,
// rendering). Systems run in the order they were added.
namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}     // before fixed steps: input routing
    virtual void FixedStep() {}      // after FixedUpdate, once per fixed step (physics)
    virtual void AfterUpdate() {}    // after Update and routines, before LateUpdate (navigation)
    virtual void Render() {}         // after LateUpdate
    virtual void AfterGUI() {}       // after the GUI pass (present the frame)
    virtual void EndFrame() {}       // after destruction and scene loads
};

} // namespace engine
