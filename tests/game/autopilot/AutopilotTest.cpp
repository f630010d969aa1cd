// The autopilot plays a small yard built in code: a floor with a navigation mesh, a
// few walls, four soldiers of the kit spread behind them and the player with the
// touch bridge. At the shipped skill it walks the mesh, finds them and shoots them all;
// at skill 0 it hardly reacts, misses and the soldiers kill the player.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/AutopilotTuning.h"
#include "game/player/InputControl.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FpsInput.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/WeaponBehavior.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SoldierHealth.h"

namespace {

// Loops turn seconds into frames by dividing by this: 2.5 s is about 75 frames, 150 s about 4500.
constexpr double kFrame = 1.0 / 30.0;
const std::string kContent = std::string(FPS_TEST_FIXTURES) + "/../../content";

// The skill the shipped template gives the autopilot.
float ShippedSkill() {
    // Read from the content itself, so the tests follow the template when its skill is tuned. A
    // file that cannot be opened makes the parse throw.
    std::ifstream in(kContent + "/resources/Play/Autopilot.json");
    const nlohmann::json j = nlohmann::json::parse(in);
    // Looks at the template's first object only. A missing component or a missing skill both give
    // -1, which the range test below rejects.
    for (const auto& c : j["objects"][0]["components"])
        if (c.value("type", "") == "Autopilot") return c.value("skill", -1.0f);
    return -1.0f;
}

engine::EngineConfig Config(uint64_t seed) {
    engine::EngineConfig c;
    c.contentDir = kContent;
    c.seed = seed;
    return c;
}

// Meant as a base class: bases are constructed before members, so the types are registered before
// Yard's engine exists and before any template is loaded.
struct Registered {
    Registered() {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
    }
};

// The yard: 40 m square, walls to hide behind, the player at the south end facing north.
struct Yard : Registered {
    // Declared first, so it outlives the soldier handles below. The player and pilot pointers are
    // not owned here; their objects belong to the engine.
    engine::Engine engine;
    engine::GameObject* player = nullptr;
    game::Autopilot* pilot = nullptr;
    std::vector<engine::Handle<kits::SoldierHealth>> soldiers;

    explicit Yard(float skill, uint64_t seed = 7) : engine(Config(seed)) {
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        // The box is 1 m high and centred at -0.5, which puts its top at height 0, where the walls
        // and soldiers stand. It reaches 20 m from the middle on each side.
        floor->transform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->SetSize({40.0f, 1.0f, 40.0f});
        floor->AddComponent<engine::NavMeshSurface>();
        Wall({-6.0f, 0.0f, 0.0f}, {6.0f, 2.5f, 0.6f});
        Wall({7.0f, 0.0f, 4.0f}, {5.0f, 2.5f, 0.6f});
        Wall({0.0f, 0.0f, 10.0f}, {0.6f, 2.5f, 6.0f});
        Wall({-12.0f, 0.0f, 12.0f}, {4.0f, 2.5f, 0.6f});

        player = engine::Instantiate(engine::Resources::Load("Play/Player"), glm::vec3(0.0f, 0.05f, -16.0f),
                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Kept inactive while the components are added and given their values, so skill and seed
        // are already set when the player comes alive.
        player->SetActive(false);
        player->AddComponent<game::InputControl>();
        pilot = player->AddComponent<game::Autopilot>();
        pilot->skill = skill;
        pilot->seed = static_cast<int>(seed);
        player->SetActive(true);

        // Spread behind the walls and turned by 180 degrees, so they face south towards the
        // player.
        const glm::vec3 spots[] = {{-6.0f, 0.0f, 4.0f}, {8.0f, 0.0f, 8.0f}, {4.0f, 0.0f, 14.0f}, {-12.0f, 0.0f, 16.0f}};
        for (const glm::vec3& at : spots) {
            engine::GameObject* s = engine::Instantiate(engine::Resources::Load("Kits/Soldier_Enemy"), at,
                                                        glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
            // A handle turns empty when its soldier is destroyed, which Alive relies on.
            soldiers.emplace_back(s->GetComponent<kits::SoldierHealth>());
        }
    }

    void Wall(const glm::vec3& feet, const glm::vec3& size) {
        engine::GameObject* w = engine::GameObject::Create("Wall");
        // The position given is the middle of the wall's foot, while a box is placed by its
        // centre: a wall 2.5 m high is raised by 1.25 m.
        w->transform().SetPosition(feet + glm::vec3(0.0f, size.y * 0.5f, 0.0f));
        w->AddComponent<engine::BoxCollider>()->SetSize(size);
    }

    int Alive() const {
        int n = 0;
        // Counts a soldier that still exists and is not dead, so a removed one is the same as a
        // killed one.
        for (const auto& s : soldiers) n += s && !s->IsDead();
        return n;
    }
    kits::FPSPlayer& Body() const { return *player->GetComponent<kits::FPSPlayer>(); }
    bool PlayerDead() const { return Body().IsDead(); }

    // Plays until one side is down or the time is up, then a moment more.
    void Play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (Alive() == 0 || PlayerDead()) break;
            engine.Frame(kFrame);
        }
        // Five more frames, a sixth of a second, let the pilot take note of the last death before
        // its counters and state name are read.
        for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
    }
};

TEST(Autopilot, ShippedSkillIsAValidNumber) {
    const float skill = ShippedSkill();
    EXPECT_GT(skill, 0.0f);
    EXPECT_LE(skill, 1.0f);
}

// A few seeds: the outcome holds for the game's and the autopilot's random sequences.
constexpr uint64_t kSeeds[] = {3, 7, 11};

// The yard is built anew for each seed, which feeds both the engine's random sequence and the
// pilot's own.
TEST(Autopilot, ShippedSkillWinsTheYard) {
    for (uint64_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        Yard yard(ShippedSkill(), seed);
        yard.Play(150.0);
        EXPECT_EQ(yard.Alive(), 0) << "state " << yard.pilot->stateName << ", hit points " << yard.Body().hitPoints;
        EXPECT_FALSE(yard.PlayerDead());
        EXPECT_GT(yard.pilot->shotsFired, 0);
        // The empty yard is already proved by Alive; this shows that the pilot credits itself with
        // a kill.
        EXPECT_GE(yard.pilot->kills, 1);
        EXPECT_EQ(yard.pilot->deaths, 0);
    }
}

TEST(Autopilot, SkillZeroLosesTheYard) {
    for (uint64_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        Yard yard(0.0f, seed);
        yard.Play(150.0);
        EXPECT_TRUE(yard.PlayerDead()) << "soldiers left " << yard.Alive();
        // Soldiers left standing mean the fight was lost outright, not traded.
        EXPECT_GT(yard.Alive(), 0);
        // Still one after the extra frames, so a death is counted once and not again on each frame
        // spent dead.
        EXPECT_EQ(yard.pilot->deaths, 1);
        EXPECT_EQ(yard.pilot->stateName, "Dead");
    }
}

TEST(Autopilot, PlaysOnlyThroughTheControls) {
    // The body moves and turns, and fires, only through the touch bridge's fields.
    Yard yard(ShippedSkill());
    const glm::vec3 start = yard.player->transform().position();
    // The goal lies 32 m north of the start, which gives the pilot a reason to walk as well as to
    // fight.
    yard.pilot->SetGoal({0.0f, 0.0f, 16.0f}, 1.0f);  // across the yard, through the soldiers
    auto* input = yard.player->GetComponent<game::InputControl>();
    bool moved = false, looked = false, fired = false;
    for (int i = 0; i < static_cast<int>(20.0 / kFrame) && yard.Alive() > 0 && !yard.PlayerDead(); ++i) {
        yard.engine.Frame(kFrame);
        // The controls are read after each frame and the flags only ever go up, since moving,
        // looking and firing need not fall in the same frame.
        moved |= input->moveX != 0.0f || input->moveY != 0.0f;
        looked |= input->lookX != 0.0f || input->lookY != 0.0f;
        fired |= engine::Input::state().Button(engine::InputName("Fire").id);
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(fired);
    // Shows that the stick values really reached the body.
    EXPECT_GT(glm::length(yard.player->transform().position() - start), 2.0f);
}

TEST(Autopilot, ReloadsAnEmptyMagazineThroughTheReloadButton) {
    Yard yard(ShippedSkill());
    yard.engine.Frame(kFrame);
    auto* weapons = yard.player->GetComponentInChildren<kits::PlayerWeapons>();
    ASSERT_NE(weapons, nullptr);
    // A second frame passes before the current weapon is asked for, giving the weapons time to
    // bring one up.
    yard.engine.Frame(kFrame);
    kits::WeaponBehavior* w = weapons->CurrentWeapon();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->usesAmmo());
    // An empty magazine with rounds in reserve is the case where a reload is both needed and
    // possible.
    w->bulletsLeft = 0;
    w->ammo = 20;
    bool reloading = false;
    // Allows one second and stops at the first sign of the reload, which could otherwise be over
    // by the last frame.
    for (int i = 0; i < 30 && !reloading; ++i) {
        yard.engine.Frame(kFrame);
        reloading = w->isReloading();
    }
    EXPECT_TRUE(reloading);
    EXPECT_GE(yard.pilot->reloads, 1);
}

TEST(Autopilot, WalksToTheGoalItIsGiven) {
    Yard yard(ShippedSkill());
    // Soldiers out of the way: only the walk is left.
    for (auto& s : yard.soldiers) engine::Destroy(&s->gameObject());
    // Lets the destroyed soldiers leave the scene before the walk begins.
    yard.engine.Frame(kFrame);
    const glm::vec3 goal(-14.0f, 0.0f, 6.0f);  // behind the west wall
    yard.pilot->SetGoal(goal, 1.0f);
    EXPECT_FALSE(yard.pilot->AtGoal());
    bool arrived = false;
    // The goal is about 26 m away in a straight line, (14, 22) from the start, so 40 s leaves
    // ample time for going round walls.
    for (int i = 0; i < static_cast<int>(40.0 / kFrame) && !arrived; ++i) {
        yard.engine.Frame(kFrame);
        arrived = yard.pilot->AtGoal();
    }
    EXPECT_TRUE(arrived) << "at " << yard.player->transform().position().x << ", "
                         << yard.player->transform().position().z;
    yard.pilot->ClearGoal();
    EXPECT_FALSE(yard.pilot->HasGoal());
}

TEST(Autopilot, BacksAwayFromASoldierNearerThanItsKeepAwayRange) {
    // One soldier 8 m ahead in the open: with a keep-away range the player steps back
    // (south, away from it) while it fights; without one it stands its ground.
    struct Case {
        float keepAway;
        bool backsAway;
    };
    for (const Case c : {Case{24.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.keepAway);
        Yard yard(ShippedSkill());
        for (auto& s : yard.soldiers) engine::Destroy(&s->gameObject());
        // Without the old handles, Alive speaks for the single soldier placed next.
        yard.soldiers.clear();
        engine::GameObject* s = engine::Instantiate(engine::Resources::Load("Kits/Soldier_Enemy"),
                                                    glm::vec3(0.0f, 0.0f, -8.0f),
                                                    glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
        yard.soldiers.emplace_back(s->GetComponent<kits::SoldierHealth>());
        // The soldier stands 8 m away, well inside 24, so the pilot should give ground; with 0 no
        // distance is too near.
        yard.pilot->keepAwayRange = c.keepAway;
        yard.engine.Frame(kFrame);
        const glm::vec3 start = yard.player->transform().position();
        bool fought = false;
        for (int i = 0; i < static_cast<int>(2.5 / kFrame) && yard.Alive() > 0 && !yard.PlayerDead(); ++i) {
            yard.engine.Frame(kFrame);
            fought |= !yard.pilot->targetName.empty();
        }
        // Guards the second case, where a pilot that never noticed the soldier would also stand
        // still and pass.
        EXPECT_TRUE(fought) << "the soldier was never its target";
        // South is towards smaller z, so stepping back gives a positive number: from -16 to -18 is
        // 2 m.
        const float back = start.z - yard.player->transform().position().z;
        if (c.backsAway) EXPECT_GT(back, 1.5f);
        else EXPECT_LT(std::abs(back), 0.5f);
    }
}

TEST(AutopilotTuning, LowerSkillIsSlowerAndLessAccurate) {
    const float skills[] = {0.0f, 0.15f, 0.5f, 0.7f, 1.0f};
    // Compares neighbouring skills, so a flat stretch anywhere between two of these values fails.
    for (size_t i = 1; i < std::size(skills); ++i) {
        const game::AutopilotTuning lo = game::AutopilotTuning::ForSkill(skills[i - 1]);
        const game::AutopilotTuning hi = game::AutopilotTuning::ForSkill(skills[i]);
        SCOPED_TRACE(skills[i]);
        EXPECT_GT(lo.reactionTime, hi.reactionTime);
        EXPECT_GT(lo.aimError, hi.aimError);
        EXPECT_LT(lo.turnRate, hi.turnRate);
    }
    // Out-of-range numbers are held to the ends.
    EXPECT_EQ(game::AutopilotTuning::ForSkill(-3.0f).aimError, game::AutopilotTuning::ForSkill(0.0f).aimError);
    EXPECT_EQ(game::AutopilotTuning::ForSkill(7.0f).aimError, game::AutopilotTuning::ForSkill(1.0f).aimError);
    // NAN compares false with every number, so an ordinary range check can let it through; it has
    // to end up as the lowest skill.
    EXPECT_EQ(game::AutopilotTuning::ForSkill(NAN).aimError, game::AutopilotTuning::ForSkill(0.0f).aimError);
}

} // namespace
