/*
 * Hands out pooled copies of templates and takes them back, using a WeaponPoolLife on each copy
 * both as the mark of a pooled object and as its release clock. Take spawns a copy asleep with no
 * release time, Wake starts it, and Release sets the time at which WeaponPoolLife::LateUpdate
 * gives it back. Objects without that component take the ordinary activate and destroy path.
 */
#include "game/weapons/WeaponPool.h"

#include <limits>

#include "engine/content/TemplateRef.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "game/weapons/WeaponPoolLife.h"
#include "kits/pool/PoolManager.h"

namespace game {

namespace {

// Release looks up Instance() itself instead of calling this, so putting an object back never
// creates a pool.
kits::PoolManager& WeaponPoolManager() {
    if (kits::PoolManager* pool = kits::PoolManager::Instance()) return *pool;
    engine::GameObject* holder = engine::GameObject::Create("WeaponPool");
    return *holder->AddComponent<kits::PoolManager>();
}

} // namespace

engine::GameObject* WeaponPool::Take(const engine::TemplateRef& prefab, const glm::vec3& position,
                                     const glm::quat& rotation, engine::Transform* parent) {
    if (!prefab.tmpl) return nullptr;
    engine::GameObject* object = WeaponPoolManager().Spawn(prefab, position, rotation, parent, false, true);
    if (!object) return nullptr;
    WeaponPoolLife* life = object->GetComponent<WeaponPoolLife>();
    if (!life) life = object->AddComponent<WeaponPoolLife>();
    // Infinity means no release is scheduled, so a reused copy cannot start with a deadline left
    // from earlier use.
    life->releaseAt = std::numeric_limits<double>::infinity();
    return object;
}

engine::GameObject* WeaponPool::Spawn(const engine::TemplateRef& prefab, const glm::vec3& position,
                                      const glm::quat& rotation, engine::Transform* parent) {
    engine::GameObject* object = Take(prefab, position, rotation, parent);
    if (object) Wake(*object);
    return object;
}

void WeaponPool::Wake(engine::GameObject& object) {
    WeaponPoolLife* life = object.GetComponent<WeaponPoolLife>();
    if (!life) {
        object.SetActive(true);
        return;
    }
    // The release clock first: the other components set their release time as they wake.
    if (object.activeSelf()) life->SetEnabled(true);
    WeaponPoolManager().Wake(&object);
}

// A parked object can still be active, so for pooled objects the enabled state of the life
// component decides.
bool WeaponPool::IsOut(const engine::GameObject& object) {
    if (object.IsDestroying() || !object.activeInHierarchy()) return false;
    const WeaponPoolLife* life = object.GetComponent<WeaponPoolLife>();
    return !life || life->enabled();
}

void WeaponPool::Release(engine::GameObject& object, float delay) {
    WeaponPoolLife* life = object.GetComponent<WeaponPoolLife>();
    if (!life) {
        engine::Destroy(&object, delay);
        return;
    }
    if (!object.activeInHierarchy() || !life->enabled()) {
        // Never woke (or already put away): back at once.
        if (kits::PoolManager* pool = kits::PoolManager::Instance()) pool->Despawn(&object);
        return;
    }
    const double at = engine::Time::time() + static_cast<double>(delay);
    // The earliest request wins. With a release due at 12, a call at time 10 with delay 3 (13)
    // changes nothing, while delay 1 moves it to 11.
    if (at < life->releaseAt) life->releaseAt = at;
}

void WeaponPool::Warm(const engine::TemplateRef& prefab, int count) {
    if (!prefab.tmpl || count <= 0) return;
    // Take them all first so each is a new copy, then put them back.
    constexpr int kMaxWarm = 256;
    engine::GameObject* taken[kMaxWarm];
    // One call warms at most 256 copies, the size of the stack array; a larger count is cut to
    // that.
    const int n = count < kMaxWarm ? count : kMaxWarm;
    for (int i = 0; i < n; ++i) taken[i] = Take(prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    for (int i = 0; i < n; ++i)
        if (taken[i]) Release(*taken[i]);
}

} // namespace game
