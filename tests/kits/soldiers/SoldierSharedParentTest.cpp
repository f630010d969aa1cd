// Soldiers placed under one parent (a level or an arena) are separate bodies: their
// shots hit each other, and an obstacle under the same parent blocks their view.
#include <gtest/gtest.h>

#include "kits/soldiers/SoldierShot.h"
#include "tests/kits/soldiers/SoldierTestLevel.h"

using namespace soldiertest;

namespace {

// Puts two opposing soldiers, the floor and sometimes a wall under one arena object, then checks
// sight and a hand-fired shot between them. Under does the reparenting for components, and the
// test runs once in the open and once with the wall, each time in a new Level. The flag wall is
// also the expected answer: sight and damage must be its opposite.
void Under(engine::GameObject& parent, engine::Component& c) { c.transform().SetParent(&parent.transform(), true); }

} // namespace

TEST(SoldiersSharingAParent, ShotsHitTheOtherTeamAndWallsBlockTheView) {
    for (const bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall between them" : "in the open");
        Level level;
        engine::GameObject* arena = engine::GameObject::Create("Arena");
        engine::GameObject* floor = level.Floor();
        floor->transform().SetParent(&arena->transform(), true);
        kits::AISoldier* red = level.Soldier("Red", 1, {0.0f, 0.0f, 0.0f}, 0.0f);
        kits::AISoldier* blue = level.Soldier("Blue", 0, {0.0f, 0.0f, 8.0f}, 180.0f);
        Under(*arena, *red);
        Under(*arena, *blue);
        if (wall) level.Box("Wall", {0.0f, 0.0f, 4.0f}, {4.0f, 3.0f, 0.3f})->transform().SetParent(&arena->transform(), true);
        level.Run(0.1);

        // If a body were looked up as the topmost parent, both soldiers would resolve to the arena
        // and count as one.
        EXPECT_EQ(&kits::AISoldier::BodyOf(blue->gameObject()), &blue->gameObject());
        EXPECT_EQ(red->HasLineOfSight(blue->gameObject()), !wall);
        kits::DamageInfo hit;
        hit.amount = 10.0f;
        hit.attacker = &red->gameObject();
        const kits::ShotResult r = kits::SoldierShot::Fire(red->gameObject(), red->team, red->EyePosition(),
                                                           red->AimPointOf(blue->gameObject()) - red->EyePosition(),
                                                           30.0f, hit);
        EXPECT_EQ(r.damaged, !wall);
        // In the open this only rules out the wall; the damaged check above proves the hit.
        EXPECT_EQ(r.object != nullptr && r.object->name() == "Wall", wall);
    }
}
