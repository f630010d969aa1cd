#pragma once
// Base of the on-screen controls. A control is a UI rect; a finger that comes down
// on it belongs to it until the finger lifts, wherever it moves meanwhile. The
// touch router (TouchControls) hands out the fingers before the frame's updates,
// so game code reading the named axes and buttons in Update sees this frame's
// touches.
//
// A finger goes to the control when the top-most UI raycast target under it is
// the control or one of its children, or when nothing is there; a panel drawn
// over the control takes the touch instead. A control whose canvas groups are not
// interactable or do not block raycasts takes no touches and lets go of the one
// it holds; so does a control that is disabled or hidden.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class InputState;
}

namespace kits {

class TouchControls;

class TouchControl : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    bool IsHeld() const { return finger_ >= 0; }
    // The screen rect of this control (pixels, bottom-left origin) contains the point.
    bool Contains(glm::vec2 screenPoint) const;
    // Enabled, in an active object, and allowed by its canvas groups.
    bool TakesTouches() const;

protected:
    virtual void TouchBegan(glm::vec2 screenPoint) = 0;
    virtual void TouchMoved(glm::vec2 screenPoint) = 0;
    // The finger lifted, or the control let go of it.
    virtual void TouchEnded() = 0;

    static engine::InputState& Input();

private:
    friend class TouchControls;
    void Grab(int finger, glm::vec2 screenPoint);
    void Release();

    int finger_ = -1;
};

} // namespace kits
