#pragma once
// Vehicles built in code on the campaign play scene: an armed truck with a gun, a
// launcher and a health bar, and a helicopter with two launchers, both counting
// their kills with the scene's level.
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/registry/TypeInfo.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "kits/paths/SplineMove.h"
#include "tests/game/campaign/CampaignTestSupport.h"

namespace vehicletest {

using engine::GameObject;

inline engine::TemplateRef Ref(const std::string& path) { return {engine::Resources::Load(path), path}; }

struct VehicleScene : campaigntest::PlayScene {
    VehicleScene() {
        Start();
        Frame();
    }

    // A truck at `at` whose path runs 10 units north; its gun is a child 2 units up
    // carrying a launcher that fires nothing (no projectile template).
    game::Enemy_VahicleController* Truck(const std::string& name, const glm::vec3& at, bool bindFiringPoint = false) {
        GameObject* truck = GameObject::Create(name);
        truck->SetActive(false);
        truck->transform().SetPosition(at);
        auto* mover = truck->AddComponent<kits::SplineMove>();
        mover->points = {at, at + glm::vec3(0, 0, 10)};
        mover->speed = 5.0f;
        GameObject* gun = GameObject::Create(name + "_Gun");
        gun->transform().SetParent(&truck->transform(), false);
        gun->transform().SetLocalPosition({0, 2, 0});
        auto* launcher = gun->AddComponent<game::WS_WeaponLauncher>();
        launcher->InfinityAmmo = true;
        launcher->FireRate = 0.1f;
        auto* c = truck->AddComponent<game::Enemy_VahicleController>();
        c->EnemyHealthObj = Ref("Vehicles/Bar");
        c->DeadVahicle = Ref("Vehicles/Wreck");
        c->Explosion = Ref("Vehicles/Blast");
        c->GunTransform = gun;
        c->WeaponLauncher = launcher;
        c->fireDelay = 2.0f;
        if (bindFiringPoint) {
            kits::WaypointEvent e;
            e.waypoint = 1;
            e.calls.Add(c, engine::TypeInfo::Of<game::Enemy_VahicleController>().FindMethod("VahicleReachedToPointOfFire"));
            mover->events.push_back(e);
        }
        truck->SetActive(true);
        return c;
    }

    game::HeliController* Heli(const glm::vec3& at) {
        GameObject* heli = GameObject::Create("Heli");
        heli->SetActive(false);
        heli->transform().SetPosition(at);
        auto* c = heli->AddComponent<game::HeliController>();
        for (const char* name : {"Pod_L", "Pod_R"}) {
            GameObject* pod = GameObject::Create(name);
            pod->transform().SetParent(&heli->transform(), false);
            auto* launcher = pod->AddComponent<game::WS_WeaponLauncher>();
            launcher->InfinityAmmo = true;
            launcher->FireRate = 0.1f;
            c->WeaponLauncher.emplace_back(launcher);
        }
        c->GunTransform = &heli->transform().GetChild(0)->gameObject();
        c->DeadVahicle = Ref("Vehicles/Wreck");
        c->Explosion = Ref("Vehicles/Blast");
        c->fireDelay = 1.0f;
        heli->SetActive(true);
        return c;
    }

    void Seconds(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    int Kills() const { return Level()->GetTotalEnemiesKilled(); }
};

} // namespace vehicletest
