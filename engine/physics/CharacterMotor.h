#pragma once
// Collide-and-slide movement for an upright capsule, in three passes:
//   up    the upward part of the move, plus a lift of stepOffset when the
//         character is on the ground and moving sideways;
//   side  the horizontal part, sliding along walls (walkable ramps are climbed);
//   down  the downward part plus the lift, landing on walkable ground or
//         sliding down anything steeper than the slope limit.
// When the lifted move is blocked sideways (a low ceiling, say) or ends on a
// too-steep surface, the move is also tried without the lift and the better of
// the two kept, so the step offset neither stops the character under low
// ceilings nor lets it climb steep slopes.
// The geometry is reached only through Queries, so the motor knows nothing of
// the physics backend.
#include <optional>

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class CharacterMotor {
public:
    struct Hit {
        float distance = 0.0f;
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};  // surface normal, facing the capsule
    };

    class Queries {
    public:
        virtual ~Queries() = default;
        // Sweeps the capsule centred at `from` along the unit vector `dir`; returns
        // the nearest solid hit within `distance` whose normal opposes the motion.
        virtual std::optional<Hit> Sweep(const glm::vec3& from, const glm::vec3& dir, float distance) = 0;
        // Ray against the same geometry the capsule collides with.
        virtual std::optional<Hit> Ray(const glm::vec3& from, const glm::vec3& dir, float distance) = 0;
        // Returns the capsule centre pushed out of anything it overlaps at `position`.
        virtual glm::vec3 Depenetrate(const glm::vec3& position) = 0;
    };

    struct Settings {
        float radius = 0.5f;
        float height = 2.0f;       // full height including both caps
        float stepOffset = 0.3f;
        float slopeLimit = 45.0f;  // degrees
        float skinWidth = 0.08f;
    };

    struct Result {
        glm::vec3 position{0.0f};
        CollisionFlags flags = CollisionFlags::None;
    };

    CharacterMotor(Queries& queries, const Settings& settings);

    // Moves the capsule centred at `position` by `displacement`.
    // `wasGrounded` enables the step lift (only a grounded character steps up).
    Result Move(const glm::vec3& position, const glm::vec3& displacement, bool wasGrounded);

private:
    struct Attempt {
        glm::vec3 position{0.0f};
        CollisionFlags flags = CollisionFlags::None;
        bool sideBlocked = false;
        bool steepLanding = false;
    };
    struct Travel {
        float distance = 0.0f;
        std::optional<Hit> hit;
    };

    Attempt Try(const glm::vec3& start, const glm::vec3& displacement, bool lift);
    Travel Straight(glm::vec3& position, const glm::vec3& dir, float distance);
    CollisionFlags Slide(glm::vec3& position, glm::vec3 motion);
    CollisionFlags Descend(glm::vec3& position, float distance, bool& steep);
    bool IsGround(const glm::vec3& position, const Hit& hit);
    bool Walkable(const glm::vec3& normal) const;

    Queries& queries_;
    Settings settings_;
    float cosSlopeLimit_;
};

} // namespace engine
