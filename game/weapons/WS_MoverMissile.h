#pragma once
// Self-propelled missile: each physics step its velocity is forward x Speed x step
// plus a random jitter within +/- Noise; it turns toward Target (Damping), drops a
// target that leaves its TargetLockDirection cone, and as a Seeker searches the tag
// index for the nearest target in its cone within DistanceLock after DurationLock
// frames. It detonates through its WS_Damage 0.5 s before LifeTime, and goes back to
// the pool at LifeTime.
#include <vector>

#include <glm/glm.hpp>

#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/WeaponBase.h"

namespace game {

class WS_MoverMissile : public WeaponBase {
public:
    float Damping = 3.0f;
    float Speed = 80.0f;
    float SpeedMax = 80.0f;
    float SpeedMult = 1.0f;
    glm::vec3 Noise{20.0f, 20.0f, 20.0f};
    float TargetLockDirection = 0.5f;
    int DistanceLock = 70;
    int DurationLock = 40;
    bool Seeker = false;
    float LifeTime = 5.0f;

    bool locked = false;
    int timetorock = 0;
    float timeCount = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;

    // Searches done since the shot (read by tests).
    int Searches() const { return searches_; }

    static void Reflect(engine::TypeBuilder<WS_MoverMissile>& t);

private:
    void Search();

    float authoredSpeed_ = 80.0f;
    int searches_ = 0;
    std::vector<engine::GameObject*> found_;
};

} // namespace game
