// The pop-up templates as shipped in content/resources/PrefabUI.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/menu/GenericPopUp.h"

using engine::GameObject;
using engine::Handle;
using game::GenericPopUp;

namespace {

// Opens a shipped template, fills it with fixed strings and presses its buttons, to prove that the
// references saved in the prefab reach the right labels and objects. The constructor makes the
// Canvas that Open() uses as parent; Caption() and Press() find a button by the name of its child
// object. Closing destroys the pop-up, which the test sees through a Handle that turns false after
// the next frame.
struct ShippedPopUpTemplatesTest : ::testing::TestWithParam<const char*> {
    ShippedPopUpTemplatesTest() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    GenericPopUp* Open(bool hasExit) {
        GameObject* go = engine::Instantiate(engine::Resources::Load(GetParam()), &canvas->transform());
        // ASSERT_ macros need a function returning void, so this records the failure and hands
        // null back for the caller to check.
        EXPECT_NE(go, nullptr);
        auto* popUp = go ? go->GetComponent<GenericPopUp>() : nullptr;
        if (popUp) popUp->SetPopUp("TITLE", "MESSAGE", "GO", "OK", hasExit);
        return popUp;
    }
    static std::string Caption(GenericPopUp* p, const char* button) {
        engine::Transform* t = p->gameObject().transform().Find(std::string(button) + "/Caption");
        return t ? t->gameObject().GetComponent<engine::Text>()->text() : "(missing)";
    }
    static void Press(GenericPopUp* p, const char* button) {
        p->gameObject().transform().Find(button)->gameObject().GetComponent<engine::Button>()->Press();
    }

    // Members are initialized before the constructor body, so the engine already exists when the
    // Canvas is created there.
    engine::Engine engine{[] {
        engine::EngineConfig c;
        c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
        return c;
    }()};
    GameObject* canvas = nullptr;
};

TEST_P(ShippedPopUpTemplatesTest, LabelsAndButtonsAreWiredToThePopUp) {
    GenericPopUp* popUp = Open(true);
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(popUp->popUpTitleText);
    ASSERT_TRUE(popUp->MsgText);
    EXPECT_EQ(popUp->popUpTitleText->text(), "TITLE");
    EXPECT_EQ(popUp->MsgText->text(), "MESSAGE");
    EXPECT_EQ(Caption(popUp, "MainButton"), "GO");
    // None of the strings Open() passes is "CLOSE", so this caption does not come from the
    // SetPopUp() call.
    EXPECT_EQ(Caption(popUp, "ExitButton"), "CLOSE");
    ASSERT_TRUE(popUp->ExitButton);
    EXPECT_TRUE(popUp->ExitButton->activeSelf());

    // The handle is taken before the press, because popUp must not be used once the object is
    // gone.
    Handle<GameObject> first(&popUp->gameObject());
    Press(popUp, "MainButton");
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(first);

    GenericPopUp* second = Open(true);
    Handle<GameObject> secondObject(&second->gameObject());
    // An action the pop-up does not know leaves it open on the main button; the exit button still
    // closes it.
    second->ButtonAction = "NotAnAction";
    Press(second, "MainButton");
    engine.Frame(1.0 / 60);
    ASSERT_TRUE(secondObject);
    Press(second, "ExitButton");
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(secondObject);

    GenericPopUp* third = Open(false);
    EXPECT_FALSE(third->ExitButton->activeSelf());
}

// Test names may hold only letters, digits and underscores, so the nine characters of "PrefabUI/"
// are cut off, leaving "PopUp" and "PopUp2".
INSTANTIATE_TEST_SUITE_P(Templates, ShippedPopUpTemplatesTest,
                         ::testing::Values("PrefabUI/PopUp", "PrefabUI/PopUp2"),
                         [](const auto& info) { return std::string(info.param).substr(9); });

} // namespace
