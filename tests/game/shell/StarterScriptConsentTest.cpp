/*
 * Checks when the start scene asks for privacy consent, when it moves on to the main menu, and
 * what it leaves in the preferences. The fixture boots a fresh engine, stores an answer if one is
 * given, and then loads a scene; the answer has to be in place first because the starter acts on
 * it during the load. Tests then press buttons by calling the starter directly and run frames by
 * hand. Results come partly from live objects and partly from the engine's event trace, which the
 * counting helpers search.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"
#include "game/shell/StarterScriptConsent.h"
#include "tests/game/shell/ShellTestSupport.h"

using engine::GameObject;
using engine::PlayerPrefs;
using game::StarterScriptConsent;
namespace PrefKeys = game::PrefKeys;

namespace {

struct StarterScriptConsentTest : ::testing::Test {
    std::unique_ptr<shelltest::ShellEngine> world;

    void SetUp() override { Boot(); }
    // Tests also call this midway to get a clean world. Assigning the new engine without the reset
    // would build it while the old one still existed. Pointers into the previous world are dead
    // afterwards.
    void Boot() {
        world.reset();  // one engine at a time
        world = std::make_unique<shelltest::ShellEngine>();
    }
    // Starts the first scene, with the given stored consent (none: first start ever).
    StarterScriptConsent* Launch(std::optional<std::string> stored, const std::string& scene = "Start") {
        // Without a stored value the key is left absent, which is a different case from a present
        // key holding some other text: an absent key gets written by the starter, a present one
        // does not.
        if (stored) PlayerPrefs::SetString(PrefKeys::PrivacyPolicy, *stored);
        world->engine->services().scenes.LoadNow(scene);
        return engine::FindObjectOfType<StarterScriptConsent>();
    }
    // Converts at 60 frames per second. The added 0.5 rounds to the nearest frame, so 0.3 s gives
    // 18 frames even if the product lands just under 18.
    void Seconds(double s) { world->Frames(static_cast<int>(s * 60.0 + 0.5)); }
    size_t MenuLoads() const {
        size_t n = 0;
        for (auto& e : world->Events("scene_load")) n += e["scene"] == StarterScriptConsent::kMenuScene;
        return n;
    }
    // The spelling has to match the template name in the trace exactly. If it did not, the count
    // would stay 0 and the checks that expect 0 would pass without proving anything.
    size_t ServicesCreated() const {
        size_t n = 0;
        for (auto& e : world->Events("instantiate")) n += e["template"] == "pluginMangers";
        return n;
    }
    // Keeps the written values in order, so a test can tell a single write from the same value
    // written again and again.
    std::vector<std::string> PrivacyWrites() const {
        std::vector<std::string> out;
        for (auto& e : world->Events("pref"))
            if (e["key"] == PrefKeys::PrivacyPolicy) out.push_back(e["value"].get<std::string>());
        return out;
    }
};

} // namespace

TEST_F(StarterScriptConsentTest, FirstStartAsksAndWaitsWithLoggingOffAndTheScreenAwake) {
    StarterScriptConsent* starter = Launch(std::nullopt);
    ASSERT_NE(starter, nullptr);
    // Read before any frame has run: loading the scene is enough to store the pending state.
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::PrivacyPolicy), PrefKeys::Values::ConsentRequired);
    EXPECT_TRUE(starter->panel->activeSelf());
    EXPECT_FALSE(starter->loadingPanel->activeSelf());

    Seconds(3.0);
    EXPECT_TRUE(starter->panel->activeSelf());
    EXPECT_EQ(MenuLoads(), 0u);
    EXPECT_EQ(ServicesCreated(), 0u);
    EXPECT_FALSE(engine::Application::logEnabled());
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    // One entry after three seconds shows that waiting on the panel does not store the pending
    // state again.
    EXPECT_EQ(PrivacyWrites(), std::vector<std::string>{"consentRequired"});
}

TEST_F(StarterScriptConsentTest, OnlyTheExactConsentSkipsThePanel) {
    struct Case {
        const char* stored;
        bool skips;
    };
    // The near misses differ from the accepted text by letter case or a trailing space, so a
    // comparison that trims or ignores case would fail here.
    const Case cases[] = {
        {"Consented", true},  {"consentRequired", false}, {"consented", false},
        {"Consented ", false}, {"", false},               {"yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        // The counts below are per world. Without a new one, the menu load of the first case would
        // still be counted in the second, which expects 0.
        Boot();
        StarterScriptConsent* starter = Launch(c.stored);
        ASSERT_NE(starter, nullptr);
        EXPECT_EQ(starter->panel->activeSelf(), !c.skips);
        EXPECT_EQ(starter->loadingPanel->activeSelf(), c.skips);
        EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::PrivacyPolicy), c.stored);  // a present key is never rewritten
        Seconds(2.0);
        EXPECT_EQ(MenuLoads(), c.skips ? 1u : 0u);
        EXPECT_EQ(ServicesCreated(), c.skips ? 1u : 0u);
        EXPECT_EQ(engine::SceneManager::ActiveSceneName(), c.skips ? "MainMenuUI" : "Start");
    }
}

TEST_F(StarterScriptConsentTest, AcceptingStoresConsentAndLoadsTheMenuOnce) {
    StarterScriptConsent* starter = Launch(std::nullopt);
    Seconds(1.0);
    // The starter goes away with its scene, so its fields cannot be read after the menu loads.
    // These handles are copied out now and simply read as empty once their objects are gone.
    engine::Handle<GameObject> panel = starter->panel;
    engine::Handle<GameObject> loading = starter->loadingPanel;

    starter->AcceptBtnClicked();
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::PrivacyPolicy), PrefKeys::Values::Consented);
    EXPECT_FALSE(panel->activeSelf());  // at once, not in a later frame
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(ServicesCreated(), 1u);

    // The panel is gone, but the call can still come by name.
    starter->AcceptBtnClicked();
    // 18 frames stay within the half second that passes before the load is requested, so the
    // starter still exists and the next press arrives while loading is under way.
    Seconds(0.3);
    starter->AcceptBtnClicked();
    EXPECT_EQ(ServicesCreated(), 1u);

    Seconds(2.0);
    EXPECT_EQ(MenuLoads(), 1u);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenuUI");
    EXPECT_FALSE(panel);  // the first scene was replaced
    EXPECT_NE(GameObject::Find("MenuMarker"), nullptr);
    // The services outlive the first scene.
    EXPECT_NE(game::SoundController::Instance(), nullptr);
    EXPECT_EQ(ServicesCreated(), 1u);
}

TEST_F(StarterScriptConsentTest, LoadingBarFollowsTheLoadInRealTime) {
    Launch("Consented");
    engine::Handle<engine::Image> fill(engine::FindObjectOfType<engine::Image>());
    ASSERT_TRUE(fill);
    engine::Time::SetTimeScale(0.0f);  // a paused world does not hold the load up

    std::vector<float> seen;
    for (int frame = 0; frame < 40 && fill; ++frame) {
        world->engine->Frame(0.1);  // slow frames, so the load spans several bar updates
        // The frame just run may have replaced the scene and taken the image with it, so the
        // handle is tested again before it is read.
        if (fill) seen.push_back(fill->fillAmount());
    }
    EXPECT_EQ(MenuLoads(), 1u);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.front(), 0.0f);
    std::vector<float> partial;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Collects the distinct values strictly between empty and full. For example 0, 0, 0.4,
        // 0.4, 0.8 gives 0.4 and 0.8, which is enough for the check below; a bar that jumps from 0
        // to 1 gives none.
        if (seen[i] > 0.0f && seen[i] < 1.0f && (partial.empty() || partial.back() != seen[i]))
            partial.push_back(seen[i]);
        if (i > 0) {
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
    EXPECT_GE(partial.size(), 2u) << "the bar did not follow the load";

    // The load is asked for only after the first half second: a load asked for at
    // once would be done within these frames.
    Boot();
    Launch("Consented");
    world->engine->Frame(0.4);
    // These short frames must end before 0.5 s in total. Starting from 0.4 s there is room for
    // nine of them (0.49 s), so kAsyncFrames has to stay below 9 for this check to hold.
    for (int i = 0; i < engine::SceneManager::kAsyncFrames + 1; ++i) world->engine->Frame(0.01);
    EXPECT_EQ(MenuLoads(), 0u);
    // Carries the clock past the half second, after which the same number of short frames is
    // enough to finish the load.
    world->engine->Frame(0.1);
    for (int i = 0; i < engine::SceneManager::kAsyncFrames + 1; ++i) world->engine->Frame(0.01);
    EXPECT_EQ(MenuLoads(), 1u);
}

TEST_F(StarterScriptConsentTest, ReadButtonOpensThePolicyAndKeepsThePanel) {
    StarterScriptConsent* starter = Launch(std::nullopt);
    starter->ReadBtnClicked();
    starter->ReadBtnClicked();
    EXPECT_EQ(world->engine->services().urls.Opened(),
              (std::vector<std::string>{"https://example.com/privacy", "https://example.com/privacy"}));
    EXPECT_TRUE(starter->panel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::PrivacyPolicy), PrefKeys::Values::ConsentRequired);
    Seconds(1.0);
    EXPECT_EQ(MenuLoads(), 0u);

    // A build without the address opens nothing and the panel simply stays.
    world.reset();
    shelltest::ShellEngine bare(false);
    GameObject* o = GameObject::Create("Starter");
    // The object stays inactive while its fields are filled, so the starter wakes with its panel
    // already assigned.
    o->SetActive(false);
    auto* s = o->AddComponent<StarterScriptConsent>();
    s->panel = GameObject::Create("Panel");
    // Hidden on purpose: finding it active at the end shows that the starter brought it up.
    s->panel->SetActive(false);
    o->SetActive(true);
    s->ReadBtnClicked();
    EXPECT_TRUE(bare.engine->services().urls.Opened().empty());
    EXPECT_TRUE(s->panel->activeSelf());
}

TEST_F(StarterScriptConsentTest, MissingPanelSkipsConsentAndGoesStraightToLoading) {
    StarterScriptConsent* starter = Launch(std::nullopt, "StartWithoutPanel");
    ASSERT_NE(starter, nullptr);
    // Going on without a panel does not count as consent. The stored state remains the pending one
    // although loading has begun.
    EXPECT_EQ(PlayerPrefs::GetString(PrefKeys::PrivacyPolicy), PrefKeys::Values::ConsentRequired);
    EXPECT_TRUE(starter->loadingPanel->activeSelf());
    EXPECT_EQ(ServicesCreated(), 1u);
    Seconds(1.5);
    EXPECT_EQ(MenuLoads(), 1u);
}
