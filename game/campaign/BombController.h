#pragma once
// A bomb of a level template. While its object is active it counts its time to
// detonation down in game time and writes the read-out to the in-game controller's
// timer. The player defuses it by touching it (the HUD's defuse button shows) and
// holding that button for `StayTime`; a defused bomb is one special task of the
// level and may win it. When the time runs out every charge detonates and the
// mission fails. Either way the bomb is finished and its countdown stops.
//
//   {"type": "BombController", "totalTimeToDefuse": 90, "MainBombObject": "Mission_4/Bomb/Blast",
//    "allBombSpots": ["Mission_4/Bomb/Charge_1", "Mission_4/Bomb/Charge_2"]}
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

namespace game {

class BombController : public engine::Component {
public:
    float totalTimeToDefuse = 60.0f;  // seconds left until detonation
    engine::Handle<engine::GameObject> MainBombObject;             // blast effect, activated at detonation
    std::vector<engine::Handle<engine::GameObject>> allBombSpots;  // the charges (kit explosive objects)
    float StayTime = 3.0f;   // seconds the defuse button must be held
    float tempStay = 0.0f;   // hold time so far
    bool isStartDefusing = false;  // the defuse button is held

    void Update() override;

    // --- Operations (callable by name) ----------------------------------------------
    // Advances the countdown by one frame and returns the read-out ("00+00" once the
    // mission is won or the bomb is finished).
    std::string GetTotalTimeToDefuse();
    // One frame of holding the button (true), or a release that resets the hold (false).
    void PlayerEnterToDefuse(bool isStartDefuse);

    bool IsFinished() const { return statusOfThisObject; }
    bool IsDefused() const { return isdefused; }
    const std::string& LastTimeText() const { return tempTimeText; }

    // The read-out of `t` seconds left: minutes and seconds, each rounded half to
    // even, "MM:SS" (125.2 -> "02:05", 59.6 -> "00:60"). Time at or below 0 reads "00:00".
    static std::string TimeText(float t);

    static void Reflect(engine::TypeBuilder<BombController>& t);

private:
    void Detonate();
    void Defused();

    bool statusOfThisObject = false;  // finished: defused or detonated
    bool isdefused = false;
    float minutes = 0.0f;
    float seconds = 0.0f;
    std::string tempTimeText;
    engine::Handle<engine::ParticleSystem> partSys;  // last particle system burst
};

} // namespace game
