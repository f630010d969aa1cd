#pragma once
// One weapon of the player's list, on its weapon object (named like the catalogue:
// "MP5", "RPG", "!Unarmed"...). Guns cast rays from the view with some spread, the
// melee weapon a short ray, the rocket launcher fires an exploding projectile. The
// magazine holds `bulletsLeft` of `bulletsPerClip`; `ammo` is the reserve, at most
// `maxAmmo`. A component on the weapon that is a ShellEjector hears every shot and
// reload. PlayerWeapons drives it from the player's input.
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/content/Sounds.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/fps/ExplosionSettings.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
} // namespace engine

namespace kits {

class ShellEjector;

enum class WeaponKind { Gun = 0, Melee = 1, Rocket = 2, Unarmed = 3 };
constexpr auto EnumNames(WeaponKind) {
    using enum WeaponKind;
    return std::to_array<engine::EnumName<WeaponKind>>(
        {{"Gun", Gun}, {"Melee", Melee}, {"Rocket", Rocket}, {"Unarmed", Unarmed}});
}

class WeaponBehavior : public engine::Component {
public:
    WeaponKind kind = WeaponKind::Gun;
    bool owned = true;             // the player has it; next-weapon cycling skips the others
    float damage = 20.0f;          // per ray (per pellet for a shotgun)
    float fireRate = 0.15f;        // seconds between shots
    float range = 300.0f;          // melee weapons: their reach
    float spread = 1.5f;           // degrees off the aim, at most, from the hip
    float zoomSpread = 0.3f;       // while zoomed
    int pellets = 1;               // rays per shot
    bool automatic = false;        // holding the trigger keeps firing
    float force = 4.0f;            // impulse given to a rigid body a ray hits
    int bulletsPerClip = 30;
    int bulletsLeft = 30;
    int ammo = 90;
    int maxAmmo = 180;
    float reloadTime = 1.5f;
    bool autoReload = true;        // pulling the trigger on an empty magazine reloads
    float zoomFov = 0.0f;          // field of view while zoomed; 0: the weapon does not zoom
    float drawTime = 0.3f;         // no firing right after it is drawn
    // Rocket launcher: the projectile (a template with a GrenadeObject; a small sphere
    // made in code when none is given), its speed and, for the one made in code, its blast.
    engine::TemplateRef projectile;
    float projectileSpeed = 40.0f;
    ExplosionSettings explosion;
    // Sounds; none: the content's "shot", "reload" and "empty_click".
    const engine::AudioClip* shotSound = nullptr;
    const engine::AudioClip* reloadSound = nullptr;
    const engine::AudioClip* emptySound = nullptr;

    enum class FireResult { Fired, NotReady, Empty, StartedReload, CannotFire };

    // Pulls the trigger once with the view at `origin` looking along `forward`.
    FireResult Fire(const glm::vec3& origin, const glm::vec3& forward, bool zoomed, engine::GameObject* attacker);
    // Starts refilling the magazine from the reserve; false when there is nothing to do.
    bool StartReload();
    void Reload() { StartReload(); }
    void CancelReload();
    bool isReloading() const { return reloading_; }
    bool usesAmmo() const { return kind == WeaponKind::Gun || kind == WeaponKind::Rocket; }
    bool canZoom() const { return zoomFov > 0.0f; }
    // Called when the weapon is taken in hand.
    void OnDraw();
    // Adds reserve rounds, not beyond maxAmmo.
    void AddAmmo(int rounds);
    int shotsFired() const { return shotsFired_; }

    void Update() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<WeaponBehavior>& t);

private:
    void CastRay(const glm::vec3& origin, const glm::vec3& direction, float reach, engine::GameObject* attacker);
    void LaunchRocket(const glm::vec3& origin, const glm::vec3& forward, engine::GameObject* attacker);
    void FinishReload();
    void Play(const engine::AudioClip* clip, const engine::Sounds::Name& fallback);
    ShellEjector* Ejector() const;
    engine::AudioSource* Speaker() const;
    glm::vec3 Scatter(const glm::vec3& forward, float degrees) const;

    bool reloading_ = false;
    double reloadDoneAt_ = 0.0;
    double nextShotAt_ = 0.0;
    double readyAt_ = 0.0;
    int shotsFired_ = 0;
};

} // namespace kits
