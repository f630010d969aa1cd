// The registry soldiers find their opponents in: the game's, or the scene's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scene.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

bool Holds(const std::vector<kits::AISoldier*>& list, const kits::AISoldier* s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

TEST(NPCRegistry, WithoutTheGamesRegistrySoldiersShareOneMadeForTheScene) {
    Level level;
    level.Floor();
    kits::AISoldier* red = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f});
    kits::AISoldier* blue = level.Soldier("Blue 1", 0, {5.0f, 0.0f, 0.0f});
    std::vector<kits::NPCRegistry*> registries;
    level.engine().FindObjectsOfType(registries);
    ASSERT_EQ(registries.size(), 1u);
    kits::NPCRegistry& r = *registries[0];
    EXPECT_EQ(&kits::NPCRegistry::ForScene(), &r);

    std::vector<kits::AISoldier*> list;
    r.Opponents(1, list);
    EXPECT_EQ(list, std::vector<kits::AISoldier*>{blue});
    list.clear();
    r.Members(1, list);
    EXPECT_EQ(list, std::vector<kits::AISoldier*>{red});

    // A soldier that changes side is found on its new side; a destroyed one is gone.
    red->team = 0;
    EXPECT_EQ(r.Count(0), 2);
    engine::Destroy(&blue->gameObject());
    level.Run(kFrame);
    EXPECT_EQ(r.Count(0), 1);
    EXPECT_EQ(r.Count(), 1);
}

TEST(NPCRegistry, SoldiersTakeTheInstalledRegistryAndLeaveItWhenTheyDie) {
    Level level;
    level.Floor();
    engine::GameObject* holder = engine::GameObject::Create("InGameController");
    kits::NPCRegistry* games = holder->AddComponent<kits::NPCRegistry>();
    kits::NPCRegistry::Install(games);
    kits::AISoldier* red = level.Soldier("Red 1", 1, {0.0f, 0.0f, 0.0f});
    kits::AISoldier* blue = level.Soldier("Blue 1", 0, {5.0f, 0.0f, 0.0f});
    std::vector<kits::NPCRegistry*> registries;
    level.engine().FindObjectsOfType(registries);
    EXPECT_EQ(registries, std::vector<kits::NPCRegistry*>{games});
    EXPECT_TRUE(games->Contains(*red));
    EXPECT_TRUE(games->Contains(*blue));

    blue->GetComponent<kits::SoldierHealth>()->ApplyDamage(1000.0f);
    std::vector<kits::AISoldier*> list;
    games->Opponents(1, list);
    EXPECT_FALSE(Holds(list, blue));

    // Soldiers move over to a registry installed after they started.
    engine::GameObject* other = engine::GameObject::Create("Replacement");
    kits::NPCRegistry* later = other->AddComponent<kits::NPCRegistry>();
    kits::NPCRegistry::Install(later);
    level.Run(0.5);
    EXPECT_TRUE(later->Contains(*red));
    EXPECT_FALSE(games->Contains(*red));
    kits::NPCRegistry::Install(games);
    level.Run(0.5);

    // Gone with its object, the slot is empty again and a scene registry is made.
    engine::Destroy(holder);
    level.Run(kFrame);
    EXPECT_EQ(kits::NPCRegistry::Installed(), nullptr);
    kits::NPCRegistry& fresh = kits::NPCRegistry::ForScene();
    EXPECT_NE(&fresh, games);
}

TEST(NPCRegistry, OnlyTheEnemyTeamHuntsThePlayer) {
    Level level;
    level.Floor();
    kits::TrainingTarget* player = level.Target("Player", {0.0f, 0.0f, 6.0f}, 1000.0f);
    kits::AISoldier* companion = level.Soldier("Blue 1", 0, {-2.0f, 0.0f, 0.0f}, 0.0f, Marksman());
    kits::AISoldier* enemy = level.Soldier("Red 1", 1, {2.0f, 0.0f, 0.0f}, 0.0f, Marksman());
    enemy->tuning.fieldOfView = 60.0f;  // looking at the player only, not at the companion beside it
    companion->tuning.fieldOfView = 60.0f;
    std::vector<engine::GameObject*> seen;
    companion->Opponents(seen);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), &player->gameObject()) == seen.end());
    enemy->Opponents(seen);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), &player->gameObject()) != seen.end());

    ASSERT_TRUE(level.RunUntil(3.0, [&] { return player->hitCount() > 0; }));
    EXPECT_EQ(player->lastHit().attacker.get(), &enemy->gameObject());
    EXPECT_EQ(companion->target(), nullptr);
}

TEST(NPCRegistry, SearchesAroundAPointFindEveryoneWithinReachAndFewBeyond) {
    Level level;
    level.Floor(400.0f);
    // Soldiers every 10 m along a line, teams alternating, and one in the far corner.
    std::vector<kits::AISoldier*> all;
    for (int i = 0; i < 30; ++i)
        all.push_back(level.Soldier("S " + std::to_string(i), i % 2, {-150.0f + 10.0f * static_cast<float>(i), 0, 0}));
    all.push_back(level.Soldier("Corner", 1, {180.0f, 0, 180.0f}));
    kits::NPCRegistry& r = kits::NPCRegistry::ForScene();
    level.Run(0.1);

    for (const float reach : {5.0f, 25.0f, 60.0f}) {
        for (const int team : {0, 1}) {
            for (const bool sameTeam : {true, false}) {
                SCOPED_TRACE(std::to_string(reach) + " team " + std::to_string(team) + (sameTeam ? " same" : " other"));
                const glm::vec3 centre{3.0f, 0, 0};
                std::vector<kits::NPCRegistry::Near> found;
                EXPECT_FALSE(r.Around(team, sameTeam, centre, reach, found));
                for (const kits::NPCRegistry::Near& n : found) {
                    EXPECT_EQ(n.soldier->team == team, sameTeam);
                    EXPECT_EQ(all[n.order], n.soldier);  // order is the place in the registry
                }
                size_t within = 0;
                for (kits::AISoldier* s : all) {
                    const glm::vec3 p = s->transform().position();
                    if ((s->team == team) != sameTeam || std::abs(p.x - centre.x) > reach ||
                        std::abs(p.z - centre.z) > reach)
                        continue;
                    ++within;
                    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& n) { return n.soldier == s; }))
                        << s->gameObject().name();
                }
                // Nobody much beyond a cell past the reach is gone through.
                EXPECT_LE(found.size(), within + 4);
            }
        }
    }
    // A reach over everything finds everyone on the team and says so.
    std::vector<kits::NPCRegistry::Near> found;
    EXPECT_TRUE(r.Around(1, true, {0, 0, 0}, 1e9f, found));
    EXPECT_EQ(found.size(), 16u);

    // Moved and killed between frames: found where it now is, gone once dead.
    all[0]->GetComponent<engine::NavMeshAgent>()->Warp({3.0f, 0, 0.5f});
    level.Run(0.05);
    found.clear();
    r.Around(0, true, {3.0f, 0, 0}, 2.0f, found);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& n) { return n.soldier == all[0]; }));
    all[0]->GetComponent<kits::SoldierHealth>()->ApplyDamage(1000.0f);
    found.clear();
    r.Around(0, true, {3.0f, 0, 0}, 2.0f, found);
    EXPECT_FALSE(std::any_of(found.begin(), found.end(), [&](const auto& n) { return n.soldier == all[0]; }));
}
