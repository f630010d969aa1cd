#pragma once
// A special target of a level: a hostage to rescue (isHostage) or a person to kill
// (isToKill). A hostage is rescued when the player stays in contact with it for
// `StayTime` (reported by the first-person kit's contact hook for objects tagged
// "Hostage"); normally only once fewer than two enemies are left, unless
// `CanSaveFist`. Each rescue, and each target killed, is one special task of the
// level; the last one wins it.
//
// The character takes the kit's damage (shots, blasts) through GetDamage: a kill
// target dies as a special kill of the level; a hostage that is killed fails the
// mission, since it can no longer be brought out.
//
//   {"type": "HostageController", "isHostage": true, "StayTime": 3}
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/combat/DamageInfo.h"

namespace engine {
class Animator;
}

namespace game {

class HostageController : public engine::Component, public kits::DamageReceiver {
public:
    engine::Handle<engine::Animator> Anim;  // found on the object, else among its children
    bool isHostage = false;
    bool isToKill = false;
    bool CanSaveFist = false;  // can be rescued while other enemies still live
    float StayTime = 3.0f;
    float Health = 50.0f;

    static constexpr float kRescuedRemoveDelay = 10.0f;
    static constexpr float kDeadRemoveDelay = 5.0f;

    void Awake() override;

    // --- Operations (callable by name) ----------------------------------------------
    // One physics step of contact with the player (true), or the end of a contact (false).
    void PlayerEnterToRescue(bool isRescue);
    void GetDamage(float damage);

    bool IsRescued() const { return HostageRescue; }
    float StayedTime() const { return tempStay; }

    // The kit's damage.
    void TakeDamage(const kits::DamageInfo& damage) override;
    bool IsDead() const override { return isDead; }

    static void Reflect(engine::TypeBuilder<HostageController>& t);

private:
    float tempStay = 0.0f;
    bool isDead = false;
    bool HostageRescue = false;
};

} // namespace game
