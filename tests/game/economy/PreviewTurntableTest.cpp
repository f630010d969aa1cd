/*
 * Spins an object tilted 8 degrees about X through 60 engine frames and checks that the
 * turntable's yaw is applied on top of the tilt.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "game/GameTypes.h"
#include "game/economy/PreviewTurntable.h"

namespace {

TEST(PreviewTurntable, TurnsAboutTheVerticalAxisAtItsRateAndKeepsItsTilt) {
    engine::RegisterEngineTypes();
    game::RegisterGameTypes();
    engine::Engine engine;
    engine::GameObject* stand = engine::GameObject::Create("Turntable");
    const glm::quat tilt = glm::angleAxis(glm::radians(8.0f), glm::vec3(1, 0, 0));
    stand->transform().SetLocalRotation(tilt);
    stand->AddComponent<game::PreviewTurntable>()->degreesPerSecond = 90.0f;
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);
    // A second at 90 degrees a second: a quarter turn about +Y on top of the tilt.
    const glm::quat expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * tilt;
    const glm::quat actual = stand->transform().localRotation();
    // A quaternion and its negation are the same rotation, hence the absolute dot product. It
    // equals the cosine of half the angle between them, so 1e-3 allows about 5 degrees of error.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-3f);
}

} // namespace
