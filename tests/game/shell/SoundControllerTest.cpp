/*
 * Checks how the sound controller plays music and one-shot sounds, obeys the stored music and
 * sound switches, and keeps a single registered instance. The fixture boots an engine, adds silent
 * clips told apart by name, and builds controllers with those clips. The menu music starts on the
 * first frame after creation, so tests run a frame before they rely on it. Current state is read
 * from the audio sources, while what was played, and how loud, comes from the "sound" events in
 * the trace.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Services.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"
#include "game/shell/SoundManager.h"
#include "tests/game/shell/ShellTestSupport.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::PlayerPrefs;
using game::SoundController;
using game::SoundManager;
namespace PrefKeys = game::PrefKeys;

namespace {

// The clip pointers come from the running engine's content, so Boot fills them again whenever it
// replaces the engine.
struct SoundControllerTest : ::testing::Test {
    std::unique_ptr<shelltest::ShellEngine> world;
    const AudioClip* click = nullptr;
    const AudioClip* menu = nullptr;
    const AudioClip* mission = nullptr;
    const AudioClip* death = nullptr;
    const AudioClip* hit = nullptr;
    const AudioClip* typing = nullptr;

    void SetUp() override { Boot(false); }

    // A fresh engine (the previous one goes first: one engine at a time) with the clips.
    void Boot(bool withContent) {
        world.reset();
        world = std::make_unique<shelltest::ShellEngine>(withContent);
        auto& content = world->engine->services().content;
        // Silent clips still have a length, so playing time and overlap can be tested: the 30 s
        // music outlasts the frames a test runs, while the 0.5 s typing sound can end within them.
        click = content.AddClip(AudioClip::Silent("click", 0.2));
        menu = content.AddClip(AudioClip::Silent("menu_music", 30.0));
        mission = content.AddClip(AudioClip::Silent("mission_music", 30.0));
        death = content.AddClip(AudioClip::Silent("player_death", 1.0));
        hit = content.AddClip(AudioClip::Silent("hit", 0.3));
        typing = content.AddClip(AudioClip::Silent("typing", 0.5));
    }

    // An authored controller object: its own looping source, then the controller.
    SoundController* MakeController(const std::string& name = "Audio", float authoredVolume = 1.0f) {
        GameObject* o = GameObject::Create(name);
        auto* source = o->AddComponent<AudioSource>();
        source->loop = true;
        source->playOnAwake = false;
        source->volume = authoredVolume;
        // The object is active, so the controller sets up its sources here, before it has its
        // clips. Assigning them afterwards is in time because the music waits for the first frame.
        auto* sc = o->AddComponent<SoundController>();
        sc->buttonClickClip = click;
        sc->mainMenuBg = menu;
        sc->inGameBg = mission;
        sc->playerHitByEnemy = death;
        sc->HitSound = hit;
        sc->typeSound = typing;
        return sc;
    }

    // Sound events of one clip: one-shots or music plays.
    std::vector<nlohmann::json> Sounds(const std::string& clip, bool oneShot) const {
        // Reads the whole trace since the boot, so the sizes that tests compare are running
        // totals.
        std::vector<nlohmann::json> out;
        for (auto& e : world->Events("sound"))
            if (e["clip"] == clip && e["oneShot"] == oneShot) out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(SoundControllerTest, SwitchesCountOnlyZeroOrAbsentAsOn) {
    EXPECT_TRUE(SoundManager::isMusicOn());
    EXPECT_TRUE(SoundManager::isSoundOn());
    EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Music));  // asking writes nothing

    const int stored[] = {0, 1, 2, 5, -1};
    for (int v : stored) {
        SCOPED_TRACE(v);
        PlayerPrefs::SetInt(PrefKeys::Music, v);
        PlayerPrefs::SetInt(PrefKeys::Sound, v);
        // Just 0 gives true. Values such as 2 and -1 mean off as much as 1 does, so the switch
        // cannot be read as a test for 1.
        EXPECT_EQ(SoundManager::isMusicOn(), v == 0);
        EXPECT_EQ(SoundManager::isSoundOn(), v == 0);
    }

    // From a stored 5 (off) the sound switch turns it back on by writing 0.
    PlayerPrefs::SetInt(PrefKeys::Sound, 5);
    SoundManager::setSound(0);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Sound), 0);
    EXPECT_TRUE(SoundManager::isSoundOn());
    SoundManager::setMusic(1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Music), 1);
    EXPECT_FALSE(SoundManager::isMusicOn());
}

TEST_F(SoundControllerTest, StartsTheMenuMusicAndSwitchesToTheMissionMusic) {
    SoundController* sc = MakeController();
    AudioSource* music = sc->musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_NE(sc->hitSource(), nullptr);
    EXPECT_NE(sc->typeSource(), nullptr);
    // A source apart from the music lets hits keep full volume while the music is turned down to
    // 0.5 or 0.2.
    EXPECT_NE(sc->hitSource(), music);
    EXPECT_NE(sc->typeSource(), sc->hitSource());
    EXPECT_FALSE(music->isPlaying());  // nothing before the first frame

    world->Frames(1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip, menu);
    // The authored volume was 1.0, so starting the menu music has set its own level on the source.
    EXPECT_FLOAT_EQ(music->volume, 0.5f);

    sc->PlayInGameMusic();
    EXPECT_EQ(music->clip, mission);
    EXPECT_FLOAT_EQ(music->volume, 0.2f);
    EXPECT_TRUE(music->isPlaying());

    // Turning music back on from the menu restarts the menu clip from the beginning.
    world->Frames(30);
    sc->PlayMainMenuMusic();
    EXPECT_EQ(music->clip, menu);
    EXPECT_FLOAT_EQ(music->time(), 0.0f);
    // One play from the first frame and one from the call above.
    EXPECT_EQ(Sounds("menu_music", false).size(), 2u);
}

TEST_F(SoundControllerTest, MusicOffStartsNothingButStopAndPauseStillAct) {
    SoundController* sc = MakeController();
    // One second of play makes a restart visible later: ten frames from zero would reach about
    // 0.17 s, well below the paused time.
    world->Frames(60);
    AudioSource* music = sc->musicSource();
    ASSERT_TRUE(music->isPlaying());

    SoundManager::setMusic(1);
    sc->PlayInGameMusic();
    sc->PlayMainMenuMusic();
    EXPECT_EQ(music->clip, menu);  // neither call touched the source
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_TRUE(Sounds("mission_music", false).empty());
    // The single play is the one from the first frame, before the switch was turned off.
    EXPECT_EQ(Sounds("menu_music", false).size(), 1u);

    sc->PauseMusicForCutScene(true);
    // Kept to tell three outcomes apart: an equal time means paused, a greater one resumed, a
    // smaller one restarted.
    float pausedAt = music->time();
    world->Frames(10);
    EXPECT_FLOAT_EQ(music->time(), pausedAt);
    sc->PauseMusicForCutScene(false);
    world->Frames(10);
    EXPECT_GT(music->time(), pausedAt);  // resumed, not restarted

    sc->StopMusic();
    EXPECT_FALSE(music->isPlaying());
    // After a stop, the end of a cut-scene plays the source again.
    sc->PauseMusicForCutScene(false);
    // The music switch still holds 1 here, so ending a cut-scene does not consult it.
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundControllerTest, OneShotVolumesFollowTheMusicThatLastStarted) {
    struct Case {
        const char* what;
        int music;             // stored switch
        bool missionMusic;     // mission music started after the menu music
        float expectedVolume;  // clicks and the death sound
    };
    // Clicks and the death sound take the volume of the music source. That is 0.5 after the menu
    // music and 0.2 after the mission music; with music off neither start touches the source, so
    // the authored 0.8 remains.
    const Case cases[] = {
        {"after the menu music", 0, false, 0.5f},
        {"after the mission music", 0, true, 0.2f},
        {"music off: the authored volume", 1, true, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(false);
        // Set before the first frame, because that frame would otherwise start the menu music and
        // change the volume to 0.5.
        SoundManager::setMusic(c.music);
        // 0.8 differs from 0.5, 0.2 and 1.0, so the volume in the trace shows where it came from.
        SoundController* sc = MakeController("Audio", 0.8f);
        world->Frames(1);
        if (c.missionMusic) sc->PlayInGameMusic();
        sc->PlayButtonClick();
        sc->PlayerDeathSound();
        sc->PlayHitSound();
        sc->PlaytypeSound();

        // Optionals keep a sound that was never played apart from one played at volume 0, and the
        // ASSERT below stops the test before an empty one is read.
        std::optional<float> clickVol, deathVol, hitVol, typeVol;
        for (auto& e : world->Events("sound")) {
            if (!e["oneShot"].get<bool>()) continue;
            float v = e["volume"].get<float>();
            if (e["clip"] == "click") clickVol = v;
            if (e["clip"] == "player_death") deathVol = v;
            if (e["clip"] == "hit") hitVol = v;
            if (e["clip"] == "typing") typeVol = v;
        }
        ASSERT_TRUE(clickVol && deathVol && hitVol && typeVol);
        EXPECT_FLOAT_EQ(*clickVol, c.expectedVolume);
        EXPECT_FLOAT_EQ(*deathVol, c.expectedVolume);
        // Hits and typing stay at full volume in all three cases, whatever the music source is set
        // to.
        EXPECT_FLOAT_EQ(*hitVol, 1.0f);
        EXPECT_FLOAT_EQ(*typeVol, 1.0f);
    }
}

TEST_F(SoundControllerTest, SoundSwitchOffSilencesEveryInterfaceSound) {
    SoundController* sc = MakeController();
    world->Frames(1);
    // A value other than 1, since anything but 0 has to silence the sounds.
    SoundManager::setSound(2);
    sc->PlayButtonClick();
    sc->PlayerDeathSound();
    sc->PlayHitSound();
    sc->PlaytypeSound();
    SoundController::PlayClickSound();
    // The menu music's own event is in the trace too, so the check looks at the one-shot flag
    // instead of expecting no events.
    for (auto& e : world->Events("sound")) EXPECT_FALSE(e["oneShot"].get<bool>()) << e.dump();
    EXPECT_TRUE(sc->musicSource()->isPlaying());  // the music is not the sound switch's
}

TEST_F(SoundControllerTest, TypingPlaysOneAtATimeWhileHitsOverlap) {
    SoundController* sc = MakeController();
    world->Frames(1);
    // No frame passes inside the loop, so the first typing sound is still playing at the second
    // and third calls, which are dropped; the hits are all played.
    for (int i = 0; i < 3; ++i) {
        sc->PlaytypeSound();
        sc->PlayHitSound();
    }
    EXPECT_EQ(Sounds("typing", true).size(), 1u);
    EXPECT_EQ(Sounds("hit", true).size(), 3u);

    world->Frames(6);  // 0.1 s: the 0.5 s typing sound still plays
    sc->PlaytypeSound();
    EXPECT_EQ(Sounds("typing", true).size(), 1u);

    // With the 6 frames above this makes 36, or 0.6 s, which is past the 0.5 s clip.
    world->Frames(30);  // it has ended
    sc->PlaytypeSound();
    EXPECT_EQ(Sounds("typing", true).size(), 2u);
}

TEST_F(SoundControllerTest, FirstControllerKeepsTheRoleAcrossScenesAndCopiesDestroyThemselves) {
    Boot(true);  // the fixture content: scene loads and the services template
    EXPECT_EQ(SoundController::Instance(), nullptr);  // none yet, and none found

    GameObject* first = engine::Instantiate(engine::Resources::Load("pluginMangers"));
    ASSERT_NE(first, nullptr);
    auto* registered = first->GetComponentInChildren<SoundController>();
    ASSERT_NE(registered, nullptr);
    // A handle turns false once its object is destroyed, so survival can be tested without
    // touching a pointer that may be dead.
    engine::Handle<SoundController> kept(registered);
    // Registered when created: returned even while no search would find it.
    first->SetActive(false);
    EXPECT_EQ(SoundController::Instance(), registered);
    first->SetActive(true);
    world->Frames(1);

    world->engine->services().scenes.LoadNow("MainMenuUI");
    // Has to stop the test on failure, because the lines below compare with and later use the raw
    // pointer.
    ASSERT_TRUE(kept);
    EXPECT_EQ(SoundController::Instance(), registered);

    // A later scene brings its own copy: it still sets up its sources, then goes.
    GameObject* copy = engine::Instantiate(engine::Resources::Load("pluginMangers"));
    auto* duplicate = copy->GetComponentInChildren<SoundController>();
    ASSERT_NE(duplicate, nullptr);
    engine::Handle<SoundController> dupHandle(duplicate);
    // Checked before the next frame, while the copy still exists; its creation has not taken over
    // the registered role.
    EXPECT_NE(duplicate->hitSource(), nullptr);
    EXPECT_EQ(SoundController::Instance(), registered);
    world->Frames(1);
    EXPECT_FALSE(dupHandle);
    ASSERT_TRUE(kept);
    EXPECT_EQ(SoundController::Instance(), registered);

    // Once the registered controller is gone there is none to find.
    engine::Destroy(&registered->gameObject());
    // The destruction takes effect with this frame, after which the role must be empty and not
    // hold the old pointer.
    world->Frames(1);
    EXPECT_EQ(SoundController::Instance(), nullptr);
}

TEST_F(SoundControllerTest, DuplicateDoesNotRestartTheMusic) {
    SoundController* sc = MakeController("First");
    world->Frames(1);
    sc->PlayInGameMusic();
    // The copy has the same menu clip and would start it on its first frame if it were not
    // recognised as a duplicate.
    MakeController("Copy");
    world->Frames(2);
    // This one play belongs to the first controller; a second would mean that the copy had started
    // the music.
    EXPECT_EQ(Sounds("menu_music", false).size(), 1u);
    EXPECT_EQ(sc->musicSource()->clip, mission);
    EXPECT_EQ(GameObject::Find("Copy"), nullptr);
}

// Uses no fixture, because the test itself decides when one engine ends and the next begins. The
// inner block destroys the first engine, with a controller still registered, before the second is
// built.
TEST(SoundControllerEngineTest, EveryEngineStartsWithoutAController) {
    {
        shelltest::ShellEngine a(false);
        GameObject* o = GameObject::Create("Audio");
        o->AddComponent<AudioSource>();
        o->AddComponent<SoundController>();
        ASSERT_NE(SoundController::Instance(), nullptr);
    }
    shelltest::ShellEngine b(false);
    // The role must not outlive its engine: a pointer kept from the first one would make the next
    // controller look like a duplicate.
    EXPECT_EQ(SoundController::Instance(), nullptr);
    GameObject* o = GameObject::Create("Audio");
    o->AddComponent<AudioSource>();
    auto* sc = o->AddComponent<SoundController>();
    // The frame gives a controller taken for a copy the time to be destroyed, so the checks below
    // would notice it.
    b.Frames(1);
    EXPECT_EQ(SoundController::Instance(), sc);  // claimed the role, not destroyed as a copy
    EXPECT_NE(GameObject::Find("Audio"), nullptr);
}
