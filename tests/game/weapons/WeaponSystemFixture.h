#pragma once
// An engine on the projectile fixture content (bullets, missiles, shells, hit-scan
// shots, blasts and debris) with the game's types registered, stepped at 60 frames a
// second, and helpers that place launchers, targets and bodies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "kits/KitTypes.h"
#include "tests/support/TestFiles.h"

namespace wsys {

struct WeaponSystem {
    test::TempDir dir{"fps_weaponsys_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::unique_ptr<engine::Engine> engine;

    WeaponSystem() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine::EngineConfig cfg;
        cfg.contentDir = FPS_TEST_FIXTURES "/weaponsys";
        cfg.tracePath = (dir.path / "trace.jsonl").string();
        cfg.screenWidth = 1280;
        cfg.screenHeight = 720;
        engine = std::make_unique<engine::Engine>(cfg);
    }

    static engine::TemplateRef Ref(const std::string& path) { return {engine::Resources::Load(path), path}; }

    static engine::GameObject* Object(const std::string& name, glm::vec3 position = glm::vec3(0.0f),
                                      const char* tag = nullptr) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform().SetPosition(position);
        if (tag) o->SetTag(tag);
        return o;
    }
    // A static box of the given size (a target for rays and blasts).
    static engine::GameObject* Box(const std::string& name, glm::vec3 position, const char* tag = nullptr) {
        engine::GameObject* o = Object(name, position, tag);
        o->AddComponent<engine::BoxCollider>();
        return o;
    }
    // A launcher at `position` facing +Z firing `projectile` (empty: nothing).
    static game::WS_WeaponLauncher* Launcher(const std::string& projectile = "", glm::vec3 position = glm::vec3(0.0f)) {
        engine::GameObject* o = Object("Launcher", position);
        auto* l = o->AddComponent<game::WS_WeaponLauncher>();
        if (!projectile.empty()) l->Missile = Ref(projectile);
        return l;
    }

    void Frame() { engine->Frame(1.0 / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames of 1/60 s for `seconds` of game time.
    void Advance(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
};

} // namespace wsys
