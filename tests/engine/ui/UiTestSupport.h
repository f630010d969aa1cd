#pragma once
// Shared pieces of the UI tests: a component that logs the calls it receives, and
// a fixture that builds canvases and rect elements in code and drives the pointer.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/ComponentReflect.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace uitest {

class Receiver : public engine::Component {
public:
    std::vector<std::string> log;
    void Ping() { log.push_back("Ping"); }
    void SetCount(int v) { log.push_back("SetCount " + std::to_string(v)); }
    void SetScale(float v) { log.push_back("SetScale " + std::to_string(v)); }
    void SetFlag(bool v) { log.push_back(v ? "SetFlag true" : "SetFlag false"); }
    void SetLabel(const std::string& v) { log.push_back("SetLabel " + v); }
    static void Reflect(engine::TypeBuilder<Receiver>& t) {
        t.Method("Ping", &Receiver::Ping)
            .Method("SetCount", &Receiver::SetCount)
            .Method("SetScale", &Receiver::SetScale)
            .Method("SetFlag", &Receiver::SetFlag)
            .Method("SetLabel", &Receiver::SetLabel);
    }
};

// Another type with a Ping, to tell which component a call went to.
class OtherReceiver : public engine::Component {
public:
    int pings = 0;
    void Ping() { ++pings; }
    static void Reflect(engine::TypeBuilder<OtherReceiver>& t) { t.Method("Ping", &OtherReceiver::Ping); }
};

inline void RegisterTypes() {
    engine::RegisterUiTypes();
    engine::TypeRegistry::Get().Register<Receiver>("UiReceiver");
    engine::TypeRegistry::Get().Register<OtherReceiver>("UiOtherReceiver");
}

struct UiFixture : ::testing::Test {
    UiFixture() { RegisterTypes(); }

    engine::Engine engine;
    engine::UiSystem& ui = engine.services().ui;  // the engine's own pointer routing
    std::vector<std::unique_ptr<engine::Template>> files;

    // Loads a scene document as the content loader would and attaches its roots;
    // bad content throws a ContentError naming "ui_test.json".
    void Load(const nlohmann::json& doc) {
        files.push_back(std::make_unique<engine::Template>("ui_test", "ui_test.json", doc, true));
        engine::ContentLoader loader(engine.services().content, *files.back());
        for (engine::GameObject* root : loader.Build()) engine.Attach(*root, nullptr);
    }

    void SetScreen(int w, int h) {
        engine.services().config.screenWidth = w;
        engine.services().config.screenHeight = h;
    }

    engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = engine::GameObject::Create(name);
        if (parent) o->transform().SetParent(&parent->transform());
        auto* c = o->AddComponent<engine::Canvas>();
        c->SetSortingOrder(sortingOrder);
        return c;
    }

    // A rect element: anchors, pivot, anchored position and size delta.
    engine::RectTransform* MakeRect(const std::string& name, engine::GameObject* parent, glm::vec2 anchorMin,
                                    glm::vec2 anchorMax, glm::vec2 position, glm::vec2 sizeDelta,
                                    glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->transform().SetParent(&parent->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(sizeDelta);
        rt->SetPivot(pivot);
        return rt;
    }

    // An element at an absolute rect of its parent (bottom-left origin).
    engine::GameObject* Box(const std::string& name, engine::GameObject* parent, float x, float y, float w, float h) {
        return &MakeRect(name, parent, {0, 0}, {0, 0}, {x, y}, {w, h}, {0, 0})->gameObject();
    }

    // A button with an Image and a press counter.
    engine::Button* MakeButton(const std::string& name, engine::GameObject* parent, float x, float y, float w, float h,
                               int* presses) {
        engine::GameObject* o = Box(name, parent, x, y, w, h);
        o->AddComponent<engine::Image>();
        auto* b = o->AddComponent<engine::Button>();
        if (presses) b->AddListener([presses] { ++*presses; });
        return b;
    }

    void PointerDown(glm::vec2 p) {
        engine.services().input.SetPointer(p);
        engine.services().input.SetPointerButton(0, true);
        engine.Frame(1.0 / 60.0);
    }
    void PointerMove(glm::vec2 p) {
        engine.services().input.SetPointer(p);
        engine.Frame(1.0 / 60.0);
    }
    void PointerUp(glm::vec2 p) {
        engine.services().input.SetPointer(p);
        engine.services().input.SetPointerButton(0, false);
        engine.Frame(1.0 / 60.0);
    }
    void Click(glm::vec2 p) {
        PointerDown(p);
        PointerUp(p);
    }
};

} // namespace uitest
