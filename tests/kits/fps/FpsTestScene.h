#pragma once
// Small scenes for the first-person kit tests: a floor, boxes, a player body with a
// camera and weapons, targets that record what reaches them.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/EngineTypes.h"
#include "kits/KitTypes.h"
#include "kits/combat/DamageInfo.h"
#include "kits/combat/HitZone.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/fps/FpsInput.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/fps/WeaponBehavior.h"

namespace fps_test {

using namespace engine;

constexpr double kFrame = 0.02;  // one fixed step per frame

inline void Step(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
}
inline void StepSeconds(Engine& engine, double seconds) { Step(engine, static_cast<int>(seconds / kFrame + 0.5)); }

// A static box of the given world size.
inline GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(size);
    o->AddComponent<BoxCollider>();
    return o;
}

// Static 40 x 1 x 40 slab whose top face is y = 0.
inline GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

// Takes damage and keeps every hit.
class Target : public Component, public kits::DamageReceiver {
public:
    float hitPoints = 1000.0f;
    std::vector<kits::DamageInfo> hits;
    void TakeDamage(const kits::DamageInfo& d) override {
        hits.push_back(d);
        hitPoints -= d.amount;
    }
    bool IsDead() const override { return hitPoints <= 0.0f; }
    float total() const {
        float t = 0.0f;
        for (const auto& h : hits) t += h.amount;
        return t;
    }
};

// Answers only the "ApplyDamage" message, like the game's vehicles.
class MessageTarget : public Component {
public:
    std::vector<float> received;
    void ApplyDamage(float amount) { received.push_back(amount); }
    static void Reflect(TypeBuilder<MessageTarget>& t) { t.Method("ApplyDamage", &MessageTarget::ApplyDamage); }
};

inline void RegisterTypes() {
    RegisterEngineTypes();
    kits::RegisterKitTypes();
    TypeRegistry::Get().Register<MessageTarget>("FpsTestMessageTarget");
}

struct PlayerRig {
    GameObject* body = nullptr;
    GameObject* view = nullptr;
    GameObject* hands = nullptr;
    kits::FPSPlayer* player = nullptr;
    kits::FpsInput* input = nullptr;
    kits::FPSRigidBodyWalker* walker = nullptr;
    kits::SmoothMouseLook* look = nullptr;
    kits::PlayerWeapons* weapons = nullptr;
    Camera* camera = nullptr;
};

// A 2 m tall body standing on y = 0 at (x, z), facing +Z, eyes 1.6 m up.
inline PlayerRig MakePlayer(glm::vec3 feet = {0, 0, 0}) {
    PlayerRig r;
    r.body = GameObject::Create("Player");
    r.body->SetTag("Player");
    r.body->transform().SetPosition(feet + glm::vec3(0, 1.0f + 0.08f, 0));
    r.body->AddComponent<CharacterController>();
    r.input = r.body->AddComponent<kits::FpsInput>();
    r.player = r.body->AddComponent<kits::FPSPlayer>();
    r.walker = r.body->AddComponent<kits::FPSRigidBodyWalker>();
    r.view = GameObject::Create("View");
    r.view->SetTag("MainCamera");
    r.view->transform().SetParent(&r.body->transform(), false);
    r.view->transform().SetLocalPosition({0, 0.6f, 0});
    r.camera = r.view->AddComponent<Camera>();
    r.look = r.view->AddComponent<kits::SmoothMouseLook>();
    r.look->smoothing = 0.0f;
    return r;
}

// Adds weapons under the view; each entry is (name, kind); returns their behaviours.
inline std::vector<kits::WeaponBehavior*> AddWeapons(PlayerRig& r, const std::vector<std::string>& names) {
    r.hands = GameObject::Create("Weapons");
    r.hands->transform().SetParent(&r.view->transform(), false);
    std::vector<kits::WeaponBehavior*> out;
    for (const std::string& n : names) {
        GameObject* w = GameObject::Create(n);
        w->transform().SetParent(&r.hands->transform(), false);
        auto* b = w->AddComponent<kits::WeaponBehavior>();
        b->spread = 0.0f;
        b->drawTime = 0.0f;
        out.push_back(b);
    }
    r.weapons = r.hands->AddComponent<kits::PlayerWeapons>();
    return out;
}

} // namespace fps_test
