/*
 * Checks that a graphics settings component applies the stored quality level when it wakes, writes
 * the level back, shows the matching tick and calls the engine just for values that differ. The
 * fixture boots an engine without content, and Make builds the component with its panel and ticks.
 * A test stores a level before Make, or changes it afterwards through UpdateGameGraphicsSetting.
 * It then compares QualitySettings, the stored preference, the active tick and the number of
 * engine events in the trace.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Services.h"
#include "game/shell/GraphicsSettings.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"
#include "game/shell/SoundManager.h"
#include "tests/game/shell/ShellTestSupport.h"

using engine::GameObject;
using engine::PlayerPrefs;
using engine::QualitySettings;
using game::GraphicsSettings;
namespace PrefKeys = game::PrefKeys;

namespace {

// The panel and tick pointers belong to the engine that was running when Make filled them, so
// after another Boot they must not be used until Make has run again.
struct GraphicsSettingsTest : ::testing::Test {
    std::unique_ptr<shelltest::ShellEngine> world;
    GameObject* panel = nullptr;
    std::vector<GameObject*> ticks;

    void SetUp() override { Boot(); }
    void Boot() {
        // Plain assignment would build the new engine before destroying the old one, and both
        // would use the same temporary directory.
        world.reset();  // one engine at a time
        world = std::make_unique<shelltest::ShellEngine>(false);
    }

    // The menu's layout: a settings panel (shown in the editor) and three ticks.
    GraphicsSettings* Make(bool withPanel = true) {
        GameObject* o = GameObject::Create("Settings");
        o->SetActive(false);  // fields are authored before the component wakes
        auto* gs = o->AddComponent<GraphicsSettings>();
        // Cleared so that a call without a panel does not leave the pointer from an earlier Make.
        panel = nullptr;
        if (withPanel) {
            panel = GameObject::Create("Panel");
            gs->SettingPanel = panel;
        }
        ticks.clear();
        // The order matters: Low, Medium and High take indices 0, 1 and 2, which lets ShownTick be
        // compared directly with the level.
        for (const char* name : {"Low", "Medium", "High"}) {
            GameObject* t = GameObject::Create(name);
            ticks.push_back(t);
            gs->checkBox.emplace_back(t);
        }
        // Waking applies the stored level and sets the ticks, so the panel and check boxes have to
        // be wired by now.
        o->SetActive(true);
        return gs;
    }
    // Gives the index of the active tick, or nothing if none is active. A second active tick fails
    // the test but does not stop it, and the later index is returned.
    std::optional<int> ShownTick() const {
        std::optional<int> shown;
        for (size_t i = 0; i < ticks.size(); ++i)
            if (ticks[i]->activeSelf()) {
                EXPECT_FALSE(shown) << "more than one tick shown";
                shown = static_cast<int>(i);
            }
        return shown;
    }
    // A running total since the engine was booted, so an unchanged number proves that a step made
    // no call.
    size_t EngineCalls(const char* kind) const { return world->Events(kind).size(); }
};

} // namespace

TEST_F(GraphicsSettingsTest, CreationAppliesAndRewritesTheStoredLevel) {
    struct Case {
        std::optional<int> stored;  // none: fresh install
        int preset, textureLimit, tick, rewritten;
    };
    // Levels 0 and 1 share preset 1 and differ in the texture limit, 1 against 0; level 2 uses
    // preset 2. An absent value acts as 0, while values out of range such as 7 and -1 act as 2 and
    // are stored as 2.
    const Case cases[] = {
        {std::nullopt, 1, 1, 0, 0}, {0, 1, 1, 0, 0}, {1, 1, 0, 1, 1},
        {2, 2, 0, 2, 2},            {7, 2, 0, 2, 2}, {-1, 2, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        Boot();
        if (c.stored) PlayerPrefs::SetInt(PrefKeys::GraphicQualityLevel, *c.stored);
        Make();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.preset);
        EXPECT_EQ(QualitySettings::masterTextureLimit(), c.textureLimit);
        EXPECT_EQ(ShownTick(), c.tick);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::GraphicQualityLevel), c.rewritten);
        // The panel was created active, so waking must have hidden it.
        EXPECT_FALSE(panel->activeSelf());
    }
}

TEST_F(GraphicsSettingsTest, EngineIsCalledOnlyForSettingsThatChange) {
    // The engine starts on preset 2 with full-size textures.
    ASSERT_EQ(QualitySettings::GetQualityLevel(), 2);
    ASSERT_EQ(QualitySettings::masterTextureLimit(), 0);
    // Low moves the preset from 2 to 1 and the texture limit from 0 to 1, hence one call of both
    // kinds.
    GraphicsSettings* gs = Make();  // fresh install: low
    EXPECT_EQ(EngineCalls("quality_level"), 1u);
    EXPECT_EQ(EngineCalls("texture_limit"), 1u);

    gs->UpdateGameGraphicsSetting(1);  // medium after low: only the texture limit lifts
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(QualitySettings::masterTextureLimit(), 0);
    EXPECT_EQ(EngineCalls("quality_level"), 1u);
    EXPECT_EQ(EngineCalls("texture_limit"), 2u);
    EXPECT_EQ(ShownTick(), 1);

    gs->UpdateGameGraphicsSetting(1);  // nothing differs
    EXPECT_EQ(EngineCalls("quality_level"), 1u);
    EXPECT_EQ(EngineCalls("texture_limit"), 2u);

    gs->UpdateGameGraphicsSetting(2);  // high: only the preset changes
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(EngineCalls("quality_level"), 2u);
    EXPECT_EQ(EngineCalls("texture_limit"), 2u);
    EXPECT_EQ(ShownTick(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::GraphicQualityLevel), 2);

    // A later scene's settings component re-applies the choice without resetting it.
    Make();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::GraphicQualityLevel), 2);
    EXPECT_EQ(ShownTick(), 2);
    // The preset is already 2, so the second component adds no engine call when it wakes.
    EXPECT_EQ(EngineCalls("quality_level"), 2u);
}

TEST_F(GraphicsSettingsTest, PanelButtonsClickAndToggleThePanel) {
    auto& content = world->engine->services().content;
    GameObject* audio = GameObject::Create("Audio");
    audio->AddComponent<engine::AudioSource>()->playOnAwake = false;
    audio->AddComponent<game::SoundController>()->buttonClickClip =
        content.AddClip(engine::AudioClip::Silent("click", 0.2));
    // Counts the trace afresh on each call, so the expected numbers are totals and not clicks
    // since the last check.
    auto clicks = [&] {
        size_t n = 0;
        for (auto& e : world->Events("sound")) n += e["clip"] == "click";
        return n;
    };

    GraphicsSettings* gs = Make();
    gs->SettingsPanelClicked(true);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(clicks(), 1u);
    gs->SettingsPanelClicked(false);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(clicks(), 2u);

    // A stored 1 means sound off: the panel still opens, but the click total stays at 2.
    game::SoundManager::setSound(1);
    gs->SettingsPanelClicked(true);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(clicks(), 2u);

    gs->DisableAllCheckBox();
    EXPECT_EQ(ShownTick(), std::nullopt);

    // Without a panel or a controller the buttons still work.
    engine::Destroy(audio);
    // Destroy needs a frame to take effect; after it the buttons run without a sound controller.
    world->Frames(1);
    GraphicsSettings* bare = Make(false);
    bare->SettingsPanelClicked(true);
    bare->UpdateGameGraphicsSetting(0);
    // Make refilled the tick list, so this reads the ticks of the component without a panel.
    EXPECT_EQ(ShownTick(), 0);
}
