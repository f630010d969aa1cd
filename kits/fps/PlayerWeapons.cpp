/*
 * Manages the weapons in the player's hands, the zoom and the grenade throw. Awake and Start
 * settle the list and the first weapon; after that Update reads the input and passes reload and
 * fire on to the current WeaponBehavior. A throw runs as a coroutine that hides the weapon,
 * launches the grenade and brings the weapon back. pullGrenadeState ties the two together: while
 * it is not idle, Update neither switches, reloads, zooms nor fires. Selection goes through
 * SelectWeapon, which keeps currentWeapon in step with the active object.
 */
#include "kits/fps/PlayerWeapons.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/Sounds.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"
#include "engine/time/Time.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FpsHooks.h"
#include "kits/fps/FpsInput.h"
#include "kits/fps/GrenadeObject.h"
#include "kits/fps/WeaponBehavior.h"

namespace kits {

namespace {
// Used when the component's own fields are empty.
const engine::Sounds::Name kGrenadePullSound{"grenade_pull"};
const engine::Resources::Name kGrenadeTemplate{"Kits/Grenade"};
} // namespace

void PlayerWeapons::Reflect(engine::TypeBuilder<PlayerWeapons>& t) {
    t.Field("weapons", &PlayerWeapons::weapons)
        .Field("firstWeapon", &PlayerWeapons::firstWeapon)
        .Field("currentWeapon", &PlayerWeapons::currentWeapon)
        .Field("viewCamera", &PlayerWeapons::viewCamera)
        .Field("zoomSpeed", &PlayerWeapons::zoomSpeed)
        .Field("pullGrenadeState", &PlayerWeapons::pullGrenadeState)
        .Field("canThrowGrenade", &PlayerWeapons::canThrowGrenade)
        .Field("grenadeCount", &PlayerWeapons::grenadeCount)
        .Field("grenadeTemplate", &PlayerWeapons::grenadeTemplate)
        .Field("pullTime", &PlayerWeapons::pullTime)
        .Field("throwRecoverTime", &PlayerWeapons::throwRecoverTime)
        .Field("throwSpeed", &PlayerWeapons::throwSpeed)
        .Field("throwUpSpeed", &PlayerWeapons::throwUpSpeed)
        .Field("grenadeFuse", &PlayerWeapons::grenadeFuse)
        .Field("grenadeExplosion", &PlayerWeapons::grenadeExplosion)
        .Field("grenadePullSound", &PlayerWeapons::grenadePullSound)
        .Method("SelectWeapon", &PlayerWeapons::SelectWeapon)
        .Method("SelectWeaponByName", &PlayerWeapons::SelectWeaponByName)
        .Method("NextWeapon", &PlayerWeapons::NextWeapon)
        .Method("ThrowGrenade", &PlayerWeapons::ThrowGrenadeNow);
}

// --- The list ---------------------------------------------------------------------

void PlayerWeapons::Awake() {
    // A list filled in beforehand is kept as it is; otherwise the direct children with a
    // WeaponBehavior are taken, in child order.
    if (!weapons.empty()) return;
    for (engine::Transform* child : transform().children())
        if (child->gameObject().GetComponent<WeaponBehavior>()) weapons.emplace_back(&child->gameObject());
}

void PlayerWeapons::Start() {
    // Read before any zoom, as this is the angle the view eases back to.
    if (engine::Camera* cam = ViewCamera()) defaultFov_ = cam->fieldOfView;
    if (currentWeapon >= 0) return;  // already chosen by the game
    if (WeaponAt(firstWeapon)) {
        SelectWeapon(firstWeapon);
        return;
    }
    for (int i = 0; i < weaponCount(); ++i)
        if (WeaponBehavior* w = WeaponAt(i); w && w->owned) {
            SelectWeapon(i);
            return;
        }
}

// Null for an index out of range, an emptied slot or an object without a WeaponBehavior, so
// callers need just one check.
WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
    if (index < 0 || index >= weaponCount()) return nullptr;
    engine::GameObject* o = weapons[static_cast<size_t>(index)].get();
    return o ? o->GetComponent<WeaponBehavior>() : nullptr;
}

int PlayerWeapons::IndexOf(const std::string& name) const {
    for (int i = 0; i < weaponCount(); ++i)
        if (engine::GameObject* o = weapons[static_cast<size_t>(i)].get(); o && o->name() == name) return i;
    return -1;
}

void PlayerWeapons::SelectWeapon(int index) {
    WeaponBehavior* chosen = WeaponAt(index);
    if (!chosen) {
        engine::Debug::LogWarning("PlayerWeapons: no weapon at index " + std::to_string(index) + " of " +
                                  std::to_string(weaponCount()));
        return;
    }
    // The others go off before the chosen one comes on, so two listed weapons are not active
    // together. Selecting the current weapon again is allowed and replays its draw, which
    // ShowWeaponInHand relies on.
    for (int i = 0; i < weaponCount(); ++i)
        if (engine::GameObject* o = weapons[static_cast<size_t>(i)].get(); o && i != index) o->SetActive(false);
    currentWeapon = index;
    chosen->gameObject().SetActive(true);
    chosen->OnDraw();
}

void PlayerWeapons::SelectWeaponByName(const std::string& name) {
    const int index = IndexOf(name);
    if (index < 0) {
        engine::Debug::LogWarning("PlayerWeapons: no weapon named \"" + name + "\"");
        return;
    }
    SelectWeapon(index);
}

void PlayerWeapons::NextWeapon() {
    const int n = weaponCount();
    for (int step = 1; step < n; ++step) {
        // Wraps round the list: with 4 weapons and number 2 in hand it tries 3, 0, 1. The current
        // one is not tried, so a player who owns no other weapon keeps it without a new draw.
        const int i = ((currentWeapon < 0 ? -1 : currentWeapon) + step) % n;
        if (WeaponBehavior* w = WeaponAt(i); w && w->owned) {
            SelectWeapon(i);
            return;
        }
    }
}

// --- Each frame -------------------------------------------------------------------

engine::Camera* PlayerWeapons::ViewCamera() const {
    if (engine::Camera* c = viewCamera.get()) return c;
    if (FPSPlayer* p = Player()) return p->AimCamera();
    return gameObject().GetComponentInParent<engine::Camera>();
}

FpsInput* PlayerWeapons::Input() const { return gameObject().GetComponentInParent<FpsInput>(); }
FPSPlayer* PlayerWeapons::Player() const { return gameObject().GetComponentInParent<FPSPlayer>(); }

// Names who is behind a shot or a grenade. Launch also uses this object to decide whose colliders
// the grenade ignores, so it should be the whole player, not the weapon holder.
engine::GameObject* PlayerWeapons::Attacker() const {
    if (FPSPlayer* p = Player()) return &p->gameObject();
    return &transform().root()->gameObject();
}

void PlayerWeapons::Update() {
    // A throw whose routine was stopped (the game selects a weapon after stopping the
    // routines; a hidden body stops them too) leaves no half-thrown state behind.
    if (pullGrenadeState != kGrenadeIdle && !grenadeRoutine_.IsRunning()) {
        pullGrenadeState = kGrenadeIdle;
        ShowWeaponInHand();
    }

    FpsInput* in = Input();
    FPSPlayer* player = Player();
    const bool canAct = in && !(player && (player->IsDead() || player->restarting));
    bool wantZoom = false;
    WeaponBehavior* w = CurrentWeapon();
    if (canAct) {
        if (in->nextWeapon && pullGrenadeState == kGrenadeIdle) {
            NextWeapon();
            // Fetched again so that reload and fire in this same frame reach the new weapon.
            w = CurrentWeapon();
        }
        // Only the change from up to down starts a throw; holding the button does not throw again.
        if (in->grenade && !grenadeWasDown_) ThrowGrenade();
        if (w && pullGrenadeState == kGrenadeIdle && w->gameObject().activeInHierarchy()) {
            if (in->reload) w->StartReload();
            wantZoom = in->zoom && w->canZoom() && !w->isReloading();
            // Automatic weapons fire while the button is held, others once per press; fireHold
            // overrides both.
            const bool trigger = in->fireHold || (w->automatic ? in->fire : in->firePressed);
            if (trigger) {
                engine::Camera* cam = ViewCamera();
                const engine::Transform& view = cam ? cam->transform() : transform();
                // zoomed_ still holds the previous frame's state here, so the first shot in the
                // frame zoom begins counts as unzoomed.
                w->Fire(view.position(), view.forward(), zoomed_, Attacker());
            }
        }
    }
    // Recorded even while the player cannot act, so a button reported down all that time does not
    // start a throw when control returns.
    grenadeWasDown_ = in && in->grenade;
    // wantZoom is set only where w is known to exist, so w is not read through null here.
    EaseFieldOfView(wantZoom ? w->zoomFov : defaultFov_);
    zoomed_ = wantZoom;
}

void PlayerWeapons::EaseFieldOfView(float target) {
    engine::Camera* cam = ViewCamera();
    // A target of zero or less means there is no usable angle, and the camera is left alone.
    if (!cam || target <= 0.0f) return;
    const float dt = engine::Time::deltaTime();
    // Exponential easing, so the speed does not depend on the frame rate. With zoomSpeed 10 and a
    // frame of 0.02 s, k is about 0.18, and a view going from 60 to 40 reaches about 56.4 in the
    // first frame.
    const float k = 1.0f - std::exp(-std::max(0.0f, zoomSpeed) * dt);
    cam->fieldOfView += (target - cam->fieldOfView) * k;
    // The easing alone would only creep closer, so the last bit is closed in one step.
    if (std::abs(cam->fieldOfView - target) < 0.05f) cam->fieldOfView = target;
}

// --- Grenades ---------------------------------------------------------------------

bool PlayerWeapons::ThrowGrenade() {
    // Only a count of exactly zero refuses: a negative count passes here and is not lowered after
    // the throw, which makes the grenades endless.
    if (!canThrowGrenade || grenadeCount == 0 || pullGrenadeState != kGrenadeIdle) return false;
    if (FPSPlayer* p = Player(); p && (p->IsDead() || p->restarting)) return false;
    // The handle is kept so that Update can notice a routine that was stopped halfway and reset
    // the state.
    grenadeRoutine_ = StartCoroutine(GrenadeRoutine());
    return true;
}

// Pull, throw, recover, with a wait after each of the first two. Stopped during the pull, it has
// neither launched nor counted a grenade; stopped during the recovery, the grenade is already away
// and Update brings the weapon back.
engine::Routine PlayerWeapons::GrenadeRoutine() {
    pullGrenadeState = kGrenadePulling;
    if (WeaponBehavior* w = CurrentWeapon()) w->gameObject().SetActive(false);
    const engine::AudioClip* pull =
        grenadePullSound ? grenadePullSound : engine::Sounds::Find(kGrenadePullSound);
    if (engine::AudioSource* speaker = gameObject().GetComponentInParent<engine::AudioSource>(); speaker && pull)
        speaker->PlayOneShot(pull);
    co_await engine::WaitForSeconds(pullTime);

    LaunchGrenade();
    pullGrenadeState = kGrenadeThrown;
    if (grenadeCount > 0) --grenadeCount;
    ++grenadesThrown_;
    // Called after the count has dropped, so the game reads the new number from inside the hook.
    if (const auto hooks = FpsHooks::Current(); hooks->onGrenadeThrown) hooks->onGrenadeThrown();
    co_await engine::WaitForSeconds(throwRecoverTime);

    pullGrenadeState = kGrenadeIdle;
    ShowWeaponInHand();
}

void PlayerWeapons::LaunchGrenade() {
    engine::Camera* cam = ViewCamera();
    const engine::Transform& view = cam ? cam->transform() : transform();
    const glm::vec3 forward = view.forward();
    // Starts ahead of the eye and a little below it: for a level view from the origin along +z
    // this is (0, -0.15, 0.7).
    const glm::vec3 start = view.position() + forward * 0.7f - view.up() * 0.15f;

    const engine::Template* tmpl = grenadeTemplate.tmpl;
    if (!tmpl && engine::Resources::HasContent()) tmpl = engine::Resources::Load(kGrenadeTemplate);
    engine::GameObject* g = tmpl ? engine::Instantiate(tmpl, start, view.rotation()) : nullptr;
    if (!g) {
        g = GrenadeObject::Build("Grenade", 0.1f, 0.4f, true);
        g->transform().SetPosition(start);
        if (auto* grenade = g->GetComponent<GrenadeObject>()) {
            // Set before Launch, which reads fuseTime when it arms. Only the grenade built in code
            // takes these values; one from a template keeps its own.
            grenade->fuseTime = grenadeFuse;
            grenade->explosion = grenadeExplosion;
        }
    }
    GrenadeObject* grenade = g->GetComponent<GrenadeObject>();
    if (!grenade) {
        engine::Debug::LogWarning("PlayerWeapons: the grenade template has no GrenadeObject");
        return;
    }
    // The upward part is added along the world's up axis, so a level throw still arcs: speeds of
    // 15 and 3 along +z give (0, 3, 15).
    grenade->Launch(Attacker(), forward * throwSpeed + glm::vec3(0, throwUpSpeed, 0));
}

void PlayerWeapons::ShowWeaponInHand() {
    WeaponBehavior* w = CurrentWeapon();
    // Only a hidden weapon is drawn again. If the game has already selected one after stopping the
    // throw, it is active, and a second draw is avoided.
    if (w && !w->gameObject().activeSelf()) SelectWeapon(currentWeapon);
}

} // namespace kits
