#pragma once
// An engine on the weapons fixture content (spawn templates, towers) with the game's
// types registered, stepped at 60 frames a second, and helpers that drive the input
// state as the window does: pointer, mouse buttons, the wheel axis and keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "kits/KitTypes.h"
#include "tests/support/TestFiles.h"

namespace wsscene {

struct WeaponScene {
    test::TempDir dir{"fps_weapons_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    std::unique_ptr<engine::Engine> engine;

    WeaponScene() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine::EngineConfig cfg;
        cfg.contentDir = FPS_TEST_FIXTURES "/weapons";
        cfg.tracePath = (dir.path / "trace.jsonl").string();
        cfg.screenWidth = 1280;
        cfg.screenHeight = 720;
        engine = std::make_unique<engine::Engine>(cfg);
    }

    static engine::TemplateRef Ref(const std::string& path) { return {engine::Resources::Load(path), path}; }

    static engine::GameObject* Object(const std::string& name, glm::vec3 position = glm::vec3(0.0f)) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform().SetPosition(position);
        return o;
    }

    // Runs frames of 1/60 s for `seconds` of game time.
    void Advance(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) engine->Frame(1.0 / 60);
    }
    void Frame() { engine->Frame(1.0 / 60); }

    engine::InputState& input() { return engine->services().input; }
    // A click of a mouse button at (x, y), pixels from the bottom left: pressed for
    // one frame, released in the next.
    void Click(float x, float y, int button = 0) {
        input().SetPointer({x, y});
        input().SetPointerButton(button, true);
        Frame();
        input().SetPointerButton(button, false);
        Frame();
    }
    // One notch of the wheel on the named axis, as the window's controls give it.
    void Scroll(float value) {
        input().SetAxis(engine::InternName("Mouse ScrollWheel"), value);
        Frame();
        input().SetAxis(engine::InternName("Mouse ScrollWheel"), 0.0f);
    }
};

} // namespace wsscene
