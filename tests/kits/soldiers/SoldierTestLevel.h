#pragma once
// A small walled yard for the soldier tests, built in code: a floor with a
// navigation surface, boxes, soldiers with a body capsule and three hit zones, and
// shooting targets. Objects are built inactive and switched on once set up, so
// their Awake sees the final values.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/navigation/components/NavigationWorld.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/CapsuleCollider.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "kits/combat/HitZone.h"
#include "kits/soldiers/AIDirector.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierHealth.h"
#include "kits/soldiers/SoldierHooks.h"
#include "kits/soldiers/TrainingTarget.h"
#include "tests/kits/KitTestSupport.h"

namespace soldiertest {

constexpr double kFrame = 1.0 / 60.0;

struct BodyZone {
    const char* name;
    float height;     // centre above the feet
    float multiplier;
};
// Head, torso and legs, as on the shipped soldier templates.
inline const BodyZone kZones[] = {{"Head", 1.65f, 2.5f}, {"Torso", 1.15f, 1.0f}, {"Legs", 0.45f, 0.6f}};

class Level {
public:
    kittest::KitEngine kit;

    Level() {
        kits::RegisterCombatKitTypes();
        kits::RegisterSoldierKitTypes();
    }

    engine::Engine& engine() { return *kit.engine; }

    // A square floor whose top is at y = 0, with the navigation surface on it.
    engine::GameObject* Floor(float size = 40.0f) {
        engine::GameObject* floor = Begin("Floor", {0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({size, 1.0f, size});
        floor->AddComponent<engine::NavMeshSurface>();
        floor->SetActive(true);
        return floor;
    }

    // A static box standing on the floor, `size` its full extents.
    engine::GameObject* Box(const std::string& name, const glm::vec3& footCentre, const glm::vec3& size) {
        engine::GameObject* box = Begin(name, footCentre + glm::vec3(0.0f, size.y * 0.5f, 0.0f));
        box->AddComponent<engine::BoxCollider>()->SetSize(size);
        box->SetActive(true);
        return box;
    }

    // A soldier at `feet` facing `yawDegrees` (0 looks along +z).
    kits::AISoldier* Soldier(const std::string& name, int team, const glm::vec3& feet, float yawDegrees = 0.0f,
                             const kits::SoldierTuning& tuning = {}, bool withAnimator = false) {
        engine::GameObject* root = Begin(name, feet, yawDegrees);
        auto* agent = root->AddComponent<engine::NavMeshAgent>();
        agent->SetRadius(0.4f);
        agent->SetHeight(1.8f);
        agent->SetStoppingDistance(0.2f);
        auto* body = root->AddComponent<engine::Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* capsule = root->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.35f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0.0f, 0.9f, 0.0f});
        for (const BodyZone& z : kZones) {
            engine::GameObject* zone = engine::GameObject::Create(z.name);
            zone->transform().SetParent(&root->transform(), false);
            zone->transform().SetLocalPosition({0.0f, z.height, 0.0f});
            if (std::string(z.name) == "Head") zone->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
            else if (std::string(z.name) == "Torso") zone->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.6f, 0.3f});
            else zone->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 0.85f, 0.3f});
            zone->AddComponent<kits::HitZone>()->multiplier = z.multiplier;
        }
        if (withAnimator) root->AddComponent<engine::Animator>();
        root->AddComponent<kits::SoldierHealth>();
        auto* soldier = root->AddComponent<kits::AISoldier>();
        soldier->team = team;
        soldier->tuning = tuning;
        root->SetActive(true);
        return soldier;
    }

    // A standing target (a capsule on a kinematic body, so the navigation mesh goes
    // under it), tagged "Player" unless told otherwise.
    kits::TrainingTarget* Target(const std::string& name, const glm::vec3& feet, float hitPoints = 100.0f,
                                 bool player = true) {
        engine::GameObject* root = Begin(name, feet);
        if (player) root->SetTag("Player");
        auto* body = root->AddComponent<engine::Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* capsule = root->AddComponent<engine::CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0.0f, 0.9f, 0.0f});
        auto* target = root->AddComponent<kits::TrainingTarget>();
        target->hitPoints = hitPoints;
        root->SetActive(true);
        return target;
    }

    kits::AIDirector* Director(const std::vector<kits::SoldierTuning>& tunings, const std::string& difficulty) {
        engine::GameObject* obj = Begin("AIDirector", {0.0f, 0.0f, 0.0f});
        auto* d = obj->AddComponent<kits::AIDirector>();
        d->tunings = tunings;
        d->difficulty = difficulty;
        obj->SetActive(true);
        return d;
    }

    void Run(double seconds) { kit.Frames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

    // Steps until `done` holds or the time runs out; true when it held.
    template <class F>
    bool RunUntil(double seconds, F&& done) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            engine().Frame(kFrame);
        }
        return done();
    }

    // Trace events of one kind, in order.
    std::vector<nlohmann::json> Events(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(kit.dir / "trace.jsonl");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                if (nlohmann::json j = nlohmann::json::parse(line); j.value("event", "") == kind) out.push_back(j);
        return out;
    }

private:
    engine::GameObject* Begin(const std::string& name, const glm::vec3& position, float yawDegrees = 0.0f) {
        engine::GameObject* obj = engine::GameObject::Create(name);
        obj->SetActive(false);
        obj->transform().SetPosition(position);
        obj->transform().SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)));
        return obj;
    }
};

// A tuning that fires at once and never misses, so tests can count hits.
inline kits::SoldierTuning Marksman(float damage = 10.0f) {
    kits::SoldierTuning t;
    t.name = "Marksman";
    t.reactionTime = 0.0f;
    t.spreadAngle = 0.0f;
    t.damage = damage;
    return t;
}

} // namespace soldiertest
