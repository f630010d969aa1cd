/*
 * Checks a curve built through waypoints and the component that carries an object along it. The
 * curve is addressed by distance travelled, so a mover's position follows from speed x time, and
 * its arrival times are checked against distances taken from a curve built from the same points.
 * Movers are configured first, then started with StartMove, then driven by fixed frames of 0.02 s
 * while listeners or content events record what happens. Some movers are built in code and others
 * loaded from JSON, which also covers how bad paths and bad content are reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/registry/ContentError.h"
#include "engine/time/Time.h"
#include "kits/paths/SplineMove.h"
#include "kits/paths/SplinePath.h"
#include "tests/kits/KitTestSupport.h"

using kits::LoopType;
using kits::SplineMove;
using kits::SplinePath;
using nlohmann::json;

namespace {

constexpr double kStep = 0.02;
// Three sides of 10 when open, which makes 30 along the chords; closing the path adds the leg from
// the last point back to the first.
const std::vector<glm::vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

// Compares each axis separately and does not stop the test on a mismatch, so one call can report
// several axes.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(SplinePath, PassesThroughEveryWaypointAndIsStraightBetweenTwo) {
    SplinePath curve;
    curve.Build(kSquare, false);
    ASSERT_EQ(curve.waypointCount(), 4);
    // Goes from index to distance and back to a point, so it checks both lookups against each
    // other.
    for (int i = 0; i < 4; ++i) ExpectNear(curve.PointAt(curve.WaypointDistance(i)), kSquare[static_cast<size_t>(i)]);
    EXPECT_GT(curve.length(), 30.0f);  // a curve is longer than the chords
    EXPECT_LT(curve.length(), 36.0f);

    SplinePath closed;
    closed.Build(kSquare, true);
    ASSERT_EQ(closed.waypointCount(), 5);  // the first waypoint again at the end
    // On a closed path distance 0 and the full length are the same place, reached as waypoint 0
    // and as waypoint 4.
    EXPECT_FLOAT_EQ(closed.WaypointDistance(4), closed.length());
    ExpectNear(closed.PointAt(closed.length()), kSquare[0]);
    // An open path leaves its first point straight at the second; a closed one rounds
    // that corner too, leaving between the last point's side and the second's.
    EXPECT_GT(curve.DirectionAt(0.0f).x, 0.99f);
    // The chord from the last point (0, 0, 10) to the second (10, 0, 0) points along (0.71, 0,
    // -0.71); the bounds of 0.5 leave room around that direction.
    EXPECT_GT(closed.DirectionAt(0.0f).x, 0.5f);
    EXPECT_LT(closed.DirectionAt(0.0f).z, -0.5f);

    SplinePath line;
    line.Build({{0, 0, 0}, {0, 0, 8}}, false);
    EXPECT_FLOAT_EQ(line.length(), 8.0f);
    ExpectNear(line.PointAt(2.0f), {0, 0, 2});
    ExpectNear(line.DirectionAt(5.0f), {0, 0, 1});
    ExpectNear(line.PointAt(100.0f), {0, 0, 8});  // clamped

    SplinePath single;
    single.Build({{1, 2, 3}}, false);
    // One point gives no direction or length to follow, so the path counts as empty.
    EXPECT_TRUE(single.empty());
}

struct SplineMoveTest : ::testing::Test {
    kittest::KitEngine kit;

    // Leaves the mover unstarted, so that a test can add listeners and set options before
    // StartMove. At the default speed of 10, travel time is a tenth of the distance.
    SplineMove* Mover(const std::vector<glm::vec3>& points, LoopType loop, float speed = 10.0f) {
        auto* m = engine::GameObject::Create("Tank")->AddComponent<SplineMove>();
        m->points = points;
        m->loopType = loop;
        m->speed = speed;
        return m;
    }
};

TEST_F(SplineMoveTest, ArrivalsInOrderForEachLoopTypeAtTheSteadySpeed) {
    struct Case {
        LoopType loop;
        std::vector<int> arrivals;  // the first eight (or all, when the path ends)
        bool ends;
    };
    const Case cases[] = {
        {LoopType::None, {0, 1, 2, 3}, true},
        {LoopType::Loop, {0, 1, 2, 3, 0, 1, 2, 3}, false},
        {LoopType::PingPong, {0, 1, 2, 3, 2, 1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::FieldCodec<LoopType>::Print(c.loop));
        SplineMove* m = Mover(kSquare, c.loop);
        std::vector<int> arrivals;
        std::vector<double> times;
        int ends = 0;
        for (int w = 0; w < 4; ++w) {
            // The index is captured by value because the loop variable is gone by the time the
            // listener runs; the shared lists are captured by reference so that arrivals at
            // different waypoints land in one sequence.
            m->AddWaypointListener(w, [&, w] {
                arrivals.push_back(w);
                times.push_back(engine::Time::time());
                // The object stands on the waypoint when its arrival runs.
                ExpectNear(m->transform().position(), kSquare[static_cast<size_t>(w)], 1e-3f);
            });
        }
        m->AddEndListener([&] { ++ends; });
        const double start = engine::Time::time();
        m->StartMove();
        // Eight arrivals take seven legs, a little over 7 s at this speed, well inside the 15 s
        // limit. A path that ends gives four arrivals and so runs all 750 frames, which would
        // expose a repeated arrival or a second end call.
        for (int i = 0; i < 750 && arrivals.size() < 8; ++i) kit.engine->Frame(kStep);
        EXPECT_EQ(arrivals, c.arrivals);
        EXPECT_EQ(ends, c.ends ? 1 : 0);
        EXPECT_EQ(m->IsMoving(), !c.ends);

        // Each arrival falls in the frame where speed x time reaches the waypoint's distance.
        SplinePath curve;
        // The curve is closed just for Loop; PingPong goes back and forth on the open one.
        curve.Build(kSquare, c.loop == LoopType::Loop);
        // Starts at 1 because no travel leads up to waypoint 0.
        for (size_t i = 1; i < 4; ++i) {
            // The accepted window runs from distance / speed to two frames later. A waypoint 10.5
            // along is due after 1.05 s, between two frames; the window of 1.05 to 1.09 s takes in
            // the 1.06 s frame that first reaches it.
            const double due = start + kStep + curve.WaypointDistance(static_cast<int>(i)) / 10.0;
            EXPECT_NEAR(times[i], due, kStep + 1e-6);
        }
        if (c.ends) {
            const glm::vec3 rest = m->transform().position();
            kit.Frames(20, kStep);
            EXPECT_EQ(m->transform().position(), rest);
            ExpectNear(rest, kSquare.back());
        }
        // The listeners refer to locals of this pass, so the mover must go before the next one
        // begins. The frame of zero length adds no game time.
        engine::Destroy(&m->gameObject());
        kit.engine->Frame(0.0);
    }
}

TEST_F(SplineMoveTest, ContentBindsAnEventAtAWaypointAndItRunsOnce) {
    // The route's children supply the waypoints in their order, 4 apart. At speed 8 waypoint 1 is
    // reached after 0.5 s and the end after 1 s.
    kit.Load(json::parse(R"({"objects": [
      {"name": "Route", "children": [
        {"name": "A", "transform": {"position": [0, 0, 0]}},
        {"name": "B", "transform": {"position": [4, 0, 0]}},
        {"name": "C", "transform": {"position": [8, 0, 0]}}]},
      {"name": "Tank", "components": [
        {"type": "KitReceiver"},
        {"type": "SplineMove", "pathContainer": "Route", "speed": 8, "loopType": "None",
         "orientToPath": true,
         "events": [{"waypoint": 1, "calls": [{"target": "Tank", "method": "Ping"}]}],
         "onEnd": [{"target": "Tank", "method": "Take", "arg": 7}]}]}]})"));
    engine::GameObject* tank = engine::GameObject::Find("Tank");
    auto* receiver = tank->GetComponent<kittest::Receiver>();
    auto* mover = tank->GetComponent<SplineMove>();
    mover->StartMove();
    // No frame has run yet: StartMove itself puts the object on the first waypoint.
    ExpectNear(tank->transform().position(), {0, 0, 0});
    kit.Frames(40, kStep);  // 0.8 s: past the second waypoint, short of the end
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"Ping"});
    ExpectNear(tank->transform().forward(), {1, 0, 0}, 1e-3f);
    kit.Frames(100, kStep);
    // Well past the end, the list still holds one "Ping", followed by the end call with its
    // argument.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Ping", "Take 7"}));
    ExpectNear(tank->transform().position(), {8, 0, 0});
    EXPECT_EQ(mover->CurrentWaypoint(), 2);
}

TEST_F(SplineMoveTest, MovesOnlyWhileEnabledUnpausedAndInGameTime) {
    // At speed 5 a block of 50 frames covers 5 units, so the position tells how many blocks really
    // moved. The path is long enough that its end plays no part.
    SplineMove* m = Mover({{0, 0, 0}, {0, 0, 100}}, LoopType::None, 5.0f);
    m->StartMove();
    kit.Frames(50, kStep);  // 1 s
    ExpectNear(m->transform().position(), {0, 0, 5});

    m->SetEnabled(false);
    kit.Frames(50, kStep);
    ExpectNear(m->transform().position(), {0, 0, 5});
    m->SetEnabled(true);  // goes on from where it was
    kit.Frames(50, kStep);
    ExpectNear(m->transform().position(), {0, 0, 10});

    m->Pause();
    kit.Frames(50, kStep);
    m->Resume();
    // The mover was resumed first, so in this block nothing but the time scale holds it still.
    engine::Time::SetTimeScale(0.0f);
    kit.Frames(50, kStep);
    ExpectNear(m->transform().position(), {0, 0, 10});
    engine::Time::SetTimeScale(1.0f);
    kit.Frames(50, kStep);
    ExpectNear(m->transform().position(), {0, 0, 15});

    m->Stop();
    kit.Frames(50, kStep);
    ExpectNear(m->transform().position(), {0, 0, 15});
    // Unlike Pause, Stop gives up the run: the next StartMove does not continue from 15.
    EXPECT_FALSE(m->IsMoving());
    m->StartMove();  // from the beginning again
    ExpectNear(m->transform().position(), {0, 0, 0});
}

TEST_F(SplineMoveTest, PingPongTurnsToFaceTheWayBackAndMoveToPathApproachesFirst) {
    SplineMove* m = Mover({{0, 0, 0}, {6, 0, 0}}, LoopType::PingPong, 6.0f);
    m->orientToPath = true;
    m->moveToPath = true;
    // The object begins 3 units short of the path, so at speed 6 the approach takes 0.5 s, and
    // each pass over the 6-unit path takes 1 s.
    m->transform().SetPosition({0, 0, -3});
    std::vector<double> atStart;
    // With an approach, waypoint 0 is reported when the object gets there and not when StartMove
    // is called.
    m->AddWaypointListener(0, [&] { atStart.push_back(engine::Time::time()); });
    m->StartMove();
    ExpectNear(m->transform().position(), {0, 0, -3});  // not put on the path at once
    kit.Frames(25, kStep);                                // 0.5 s: reaches the first waypoint
    ASSERT_EQ(atStart.size(), 1u);
    EXPECT_NEAR(atStart[0], 0.5, kStep + 1e-6);
    kit.Frames(25, kStep);  // half-way out
    ExpectNear(m->transform().forward(), {1, 0, 0}, 1e-3f);
    // One second covers the remaining 3 units out and 3 units back, so the object is at the same
    // spot as before but faces the other way.
    kit.Frames(50, kStep);  // turned at the far end, half-way back
    ExpectNear(m->transform().forward(), {-1, 0, 0}, 1e-3f);
    EXPECT_NEAR(m->transform().position().x, 3.0f, 0.01f);
}

TEST_F(SplineMoveTest, BadPathsWarnAndLeaveTheObjectWhereItIs) {
    kit.Load(json::parse(R"({"objects": [
      {"name": "Route", "children": [{"name": "Only", "transform": {"position": [5, 0, 0]}}]},
      {"name": "Jeep", "transform": {"position": [1, 2, 3]},
       "components": [{"type": "SplineMove", "pathContainer": "Route"}]}]})"));
    auto* jeep = engine::GameObject::Find("Jeep")->GetComponent<SplineMove>();
    jeep->StartMove();
    kit.Frames(10, kStep);
    EXPECT_FALSE(jeep->IsMoving());
    ExpectNear(jeep->transform().position(), {1, 2, 3});

    // Two waypoints are enough in number but span no distance, so the mover refuses to start.
    SplineMove* same = Mover({{2, 0, 0}, {2, 0, 0}}, LoopType::Loop);
    same->StartMove();
    kit.Frames(10, kStep);
    EXPECT_FALSE(same->IsMoving());

    const auto lines = kit.LogLines();
    // One line per mover although ten frames ran after each start: the warning belongs to
    // StartMove and is not repeated per frame.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"Jeep\": a path needs at least two waypoints, it has 1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("every waypoint is at the same place"), std::string::npos) << lines[1];

    // An unknown name in content is handled more strictly than an unusable path: loading throws
    // instead of logging and going on.
    try {
        kit.Load(json::parse(R"({"objects": [{"name": "X", "components": [
            {"type": "SplineMove", "loopType": "Zigzag"}]}]})"));
        FAIL() << "an unknown loop type was accepted";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("loopType: unknown name \"Zigzag\" (expected None (0), Loop (1) or PingPong (2))"), std::string::npos) << e.what();
    }
}

} // namespace
