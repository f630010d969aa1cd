// Squad formations: the captain walks its round and the followers keep their places
// behind it; a follower whose captain is gone holds where it is.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "kits/soldiers/SquadCaptain.h"
#include "kits/soldiers/SquadFollower.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using soldiertest::Level;

namespace {

// Distance on the ground plane; height is left out so that it cannot count as being out of place.
float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

TEST(SquadCaptain, PlacesFollowersInAWedgeBehindIt) {
    Level level;
    kits::SquadCaptain* captain = engine::GameObject::Create("Captain")->AddComponent<kits::SquadCaptain>();
    captain->spacing = 2.0f;
    // Even slots go left and odd ones right, two to a row. With spacing 2, each row lies 2 further
    // back and 1 further out: slot 2 opens the second row at x -2, z -4.
    EXPECT_EQ(captain->SlotOffset(0), glm::vec3(-1, 0, -2));
    EXPECT_EQ(captain->SlotOffset(1), glm::vec3(1, 0, -2));
    EXPECT_EQ(captain->SlotOffset(2), glm::vec3(-2, 0, -4));
    EXPECT_EQ(captain->SlotOffset(3), glm::vec3(2, 0, -4));
}

TEST(SquadCaptain, FollowersKeepFormationWhileTheCaptainWalksItsRound) {
    Level level;
    level.Floor(80.0f);
    // Starts on the spot of the second patrol point, so the first leg is the full 60 units along
    // +z towards "A".
    kits::AISoldier* lead = level.Soldier("Captain", 1, {-10, 0, -30}, 0.0f);
    engine::GameObject* a = engine::GameObject::Create("A");
    a->transform().SetPosition({-10, 0, 30});
    engine::GameObject* b = engine::GameObject::Create("B");
    b->transform().SetPosition({-10, 0, -30});
    lead->patrolPoints = {a, b};
    lead->patrolWait = 0.5f;
    auto* captain = lead->gameObject().AddComponent<kits::SquadCaptain>();
    std::vector<kits::SquadFollower*> followers;
    for (int i = 0; i < 2; ++i) {
        // Places the two at x -14 and -6, 4 units to either side of the captain and 4 behind it.
        kits::AISoldier* s = level.Soldier("F" + std::to_string(i), 1, {-14.0f + 8.0f * i, 0, -34}, 0.0f);
        followers.push_back(s->gameObject().AddComponent<kits::SquadFollower>());
    }
    captain->SetMembers(followers);
    ASSERT_EQ(captain->Members().size(), 2u);

    // Out of place at first; along the leg they catch up and then trail the captain in their places.
    // Distance of the farthest follower from its place in the captain's frame.
    auto worst = [&] {
        float w = 0.0f;
        const engine::Transform& t = lead->transform();
        // Flattened and normalized again so that a tilted captain would not shorten the offsets.
        // The right vector is derived from it: facing (0, 0, 1) gives (1, 0, 0), so a negative x
        // offset lies to the left.
        const glm::vec3 fwd = glm::normalize(glm::vec3(t.forward().x, 0.0f, t.forward().z));
        const glm::vec3 right(fwd.z, 0.0f, -fwd.x);
        for (kits::SquadFollower* f : followers) {
            const glm::vec3 place = t.position() + right * f->offset().x + fwd * f->offset().z;
            w = std::max(w, Flat(f->transform().position(), place));
        }
        return w;
    };
    // Proves that the followers begin out of place; otherwise the limit of 1.5 below could pass
    // without anyone moving.
    const float atStart = worst();
    EXPECT_GT(atStart, 3.0f);
    double at = 0.0;
    for (double t : {5.0, 7.0, 9.0}) {
        // The listed times count from the start, so only the difference is run: 5 s, then 2 s,
        // then 2 s.
        level.Run(t - at);
        at = t;
        SCOPED_TRACE(t);
        EXPECT_LT(worst(), 1.5f);
        // Comparing z works as "behind" only while the captain walks towards +z, which the two
        // checks after the loop confirm.
        EXPECT_LT(followers[0]->transform().position().z, lead->transform().position().z) << "behind the captain";
    }
    EXPECT_GT(lead->transform().position().z, 0.0f) << "the captain is well on its way";
    EXPECT_LT(lead->transform().position().z, 30.0f) << "and not yet round";
    // Keeping formation counts as patrolling; following does not put the soldier into another
    // state.
    EXPECT_EQ(followers[0]->gameObject().GetComponent<kits::AISoldier>()->state(), kits::SoldierState::Patrol);
}

TEST(SquadCaptain, AFollowerWithoutACaptainHoldsItsPost) {
    Level level;
    level.Floor(40.0f);
    kits::AISoldier* lead = level.Soldier("Captain", 1, {0, 0, 0});
    auto* captain = lead->gameObject().AddComponent<kits::SquadCaptain>();
    kits::AISoldier* man = level.Soldier("F", 1, {5, 0, 5});
    auto* follower = man->gameObject().AddComponent<kits::SquadFollower>();
    captain->SetMembers({follower});
    engine::Destroy(&lead->gameObject());
    // Lets the captain's removal take effect and the follower come to rest before its position is
    // noted.
    level.Run(0.5);
    glm::vec3 slot;
    // The return value alone says that there is no place to go to; the slot is not read
    // afterwards.
    EXPECT_FALSE(follower->SlotPosition(slot));
    // A copy, since a reference could move along with the soldier and hide any drift.
    const glm::vec3 before = man->transform().position();
    level.Run(3.0);
    EXPECT_LT(Flat(man->transform().position(), before), 0.3f);
}

} // namespace
