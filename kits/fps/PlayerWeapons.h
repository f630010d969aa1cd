#pragma once
// The player's weapons: an ordered list of weapon objects (each with a
// WeaponBehavior, named like the catalogue), one of them in hand. Reads the
// player's FpsInput each frame: fire (held for automatic weapons, auto-fire's
// fireHold for any), reload, zoom (the view camera's field of view eases to the
// weapon's zoomFov), next weapon (cycling through owned weapons) and grenades.
//
// A grenade throw is a routine: pull (pullGrenadeState 1, weapon lowered), throw
// after pullTime (state 2, onGrenadeThrown hook), weapon back after
// throwRecoverTime (state 0). Stopping this component's routines before the throw
// throws nothing; the game does that before it selects a weapon.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/fps/ExplosionSettings.h"

namespace engine {
class AudioClip;
class Camera;
class GameObject;
} // namespace engine

namespace kits {

class FPSPlayer;
class FpsInput;
class WeaponBehavior;

class PlayerWeapons : public engine::Component {
public:
    enum GrenadeState { kGrenadeIdle = 0, kGrenadePulling = 1, kGrenadeThrown = 2 };

    // In order; when empty, the children carrying a WeaponBehavior, in child order.
    std::vector<engine::Handle<engine::GameObject>> weapons;
    int firstWeapon = 0;      // taken in hand at start
    int currentWeapon = -1;   // index in `weapons` of the weapon in hand (-1: none yet)
    engine::Handle<engine::Camera> viewCamera;  // none: the player's aim camera
    float zoomSpeed = 10.0f;  // how fast the field of view eases (per second)

    int pullGrenadeState = kGrenadeIdle;
    bool canThrowGrenade = true;
    int grenadeCount = -1;    // grenades left to throw; negative: no limit
    engine::TemplateRef grenadeTemplate;  // none: "Kits/Grenade", else a sphere made in code
    float pullTime = 0.5f;
    float throwRecoverTime = 0.4f;
    float throwSpeed = 14.0f;
    float throwUpSpeed = 3.0f;
    float grenadeFuse = 3.0f;             // for the grenade made in code
    ExplosionSettings grenadeExplosion;   // for the grenade made in code
    const engine::AudioClip* grenadePullSound = nullptr;  // none: the content's "grenade_pull"

    // Hides every other weapon, shows this one and draws it. A bad index changes
    // nothing (with a warning).
    void SelectWeapon(int index);
    void SelectWeaponByName(const std::string& name);
    // The next owned weapon after the one in hand, wrapping round.
    void NextWeapon();
    int IndexOf(const std::string& name) const;
    int weaponCount() const { return static_cast<int>(weapons.size()); }
    WeaponBehavior* WeaponAt(int index) const;
    WeaponBehavior* CurrentWeapon() const { return WeaponAt(currentWeapon); }
    // Starts a throw; false when grenades are not allowed, none are left or one is under way.
    bool ThrowGrenade();
    void ThrowGrenadeNow() { ThrowGrenade(); }
    bool isZoomed() const { return zoomed_; }
    int grenadesThrown() const { return grenadesThrown_; }
    engine::Camera* ViewCamera() const;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<PlayerWeapons>& t);

private:
    engine::Routine GrenadeRoutine();
    void LaunchGrenade();
    void ShowWeaponInHand();
    void EaseFieldOfView(float target);
    FpsInput* Input() const;
    FPSPlayer* Player() const;
    engine::GameObject* Attacker() const;

    engine::Coroutine grenadeRoutine_;
    bool grenadeWasDown_ = false;
    bool zoomed_ = false;
    float defaultFov_ = 0.0f;
    int grenadesThrown_ = 0;
};

} // namespace kits
