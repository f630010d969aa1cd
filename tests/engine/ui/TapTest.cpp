/*
 * Builds a small canvas of buttons in code and runs a table of path suffixes through the UI
 * system's lookup and its tap. Each row first asks which button is found and then taps it, so a
 * button that is found but refuses the press can be told from one that is not found. Press
 * counters filled by the listeners confirm afterwards which buttons the taps reached.
 */
#include "tests/engine/ui/UiTestSupport.h"

using namespace engine;

namespace {
struct TapTest : uitest::UiFixture {
    GameObject* Child(const std::string& name, GameObject* parent) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetParent(&parent->transform());
        return o;
    }
};
} // namespace

TEST_F(TapTest, FindsButtonsByPathSuffixAndReportsWhyATapFailed) {
    GameObject* menu = &MakeCanvas("Menu")->gameObject();
    GameObject* main = Child("Main", menu);
    GameObject* pause = Child("Pause", menu);
    GameObject* hidden = Child("Hidden", menu);
    // Pause's Play wakes first, but Main's comes first in the hierarchy.
    int pausePlay = 0, mainPlay = 0, quit = 0;
    Child("Play", pause)->AddComponent<Button>()->AddListener([&] { ++pausePlay; });
    Child("Play", main)->AddComponent<Button>()->AddListener([&] { ++mainPlay; });
    Child("Options", main)->AddComponent<Button>()->SetInteractable(false);
    Child("Muted", main)->AddComponent<Button>()->SetEnabled(false);
    Child("Quit", hidden)->AddComponent<Button>()->AddListener([&] { ++quit; });
    hidden->SetActive(false);

    struct Case {
        const char* suffix;
        const char* found;  // path of the button found, or null
        const char* error;  // Tap's error, empty when it presses
    };
    // A suffix matches whole path segments: "Pause/Play" fits but "ause/Play" does not. A leading
    // slash ties it to the root, so "/Pause/Play" fails while "/Menu/Pause/Play" works.
    const Case cases[] = {
        {"Play", "Menu/Main/Play", ""},
        {"Pause/Play", "Menu/Pause/Play", ""},
        {"/Menu/Pause/Play", "Menu/Pause/Play", ""},
        {"Menu/Main/Play", "Menu/Main/Play", ""},
        {"/Pause/Play", nullptr, "no active button matches \"/Pause/Play\""},
        {"ause/Play", nullptr, "no active button matches \"ause/Play\""},
        {"Main/", nullptr, "no active button matches \"Main/\""},
        {"Quit", nullptr, "no active button matches \"Quit\""},
        {"Options", "Menu/Main/Options", "not interactable"},
        {"Muted", "Menu/Main/Muted", "not interactable"},
        {"", nullptr, "empty button path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        Button* b = ui.FindButton(c.suffix);
        EXPECT_EQ(b ? b->gameObject().Path() : std::string("none"), c.found ? c.found : "none");
        // The stale text proves that Tap clears the error when it succeeds.
        std::string error = "stale";
        EXPECT_EQ(ui.Tap(c.suffix, error), std::string(c.error).empty());
        EXPECT_EQ(error, c.error);
    }
    // "Play" and "Menu/Main/Play" pressed Main's button; "Pause/Play" and "/Menu/Pause/Play"
    // pressed Pause's.
    EXPECT_EQ(mainPlay, 2);
    EXPECT_EQ(pausePlay, 2);
    EXPECT_EQ(quit, 0);

    hidden->SetActive(true);
    std::string error;
    EXPECT_TRUE(ui.Tap("Quit", error));
    EXPECT_EQ(quit, 1);
    // Child 0 is Play because it was parented to Main before Options and Muted.
    Destroy(&main->transform().GetChild(0)->gameObject());  // Main's Play
    engine.Frame(0);
    EXPECT_EQ(ui.FindButton("Play")->gameObject().Path(), "Menu/Pause/Play");
}
