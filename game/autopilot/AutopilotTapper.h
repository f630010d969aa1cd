#pragma once
// One button a person taps when it shows: it is tapped once it has been on screen
// (active and interactable) for a delay of real time, as someone reads it and moves
// a thumb there. Hiding the button starts the delay again.
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
} // namespace engine

namespace game {

class Autopilot;

class AutopilotTapper {
public:
    // Whether the button is on screen and can be pressed now.
    static bool Shown(const engine::GameObject* button);

    // Watches `button` at real time `now`; taps it through the Autopilot once it has
    // shown for `delay` seconds. True in the frame it was tapped.
    bool Step(Autopilot& pilot, engine::GameObject* button, double now, float delay);
    // Whether the watched button is showing (as of the last Step).
    bool showing() const { return shownSince_ >= 0.0; }
    void Reset() { shownSince_ = -1.0; }

private:
    engine::Handle<engine::GameObject> button_;
    double shownSince_ = -1.0;
};

} // namespace game
