#include "engine/physics/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace engine {

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr int kMaxSlides = 5;
// Probe used to tell a ledge edge (flat top) from a steep slope under the capsule.
constexpr float kProbeInset = 0.005f;
constexpr float kProbeHeight = 0.1f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Removes from `motion` the part that would push into any of the planes hit so
// far; along two planes the only free direction is their crease.
glm::vec3 Constrain(glm::vec3 motion, const glm::vec3* planes, int count) {
    const glm::vec3& n = planes[count - 1];
    motion -= n * glm::dot(motion, n);
    for (int i = 0; i < count - 1; ++i) {
        if (glm::dot(motion, planes[i]) >= -kEpsilon) continue;
        glm::vec3 crease = glm::cross(planes[i], n);
        float len = glm::length(crease);
        if (len < 1e-4f) return glm::vec3(0.0f);
        crease /= len;
        motion = crease * glm::dot(motion, crease);
        for (int j = 0; j < count; ++j)
            if (glm::dot(motion, planes[j]) < -kEpsilon) return glm::vec3(0.0f);
        break;
    }
    return motion;
}

} // namespace

CharacterMotor::CharacterMotor(Queries& queries, const Settings& settings)
    : queries_(queries), settings_(settings),
      cosSlopeLimit_(std::cos(glm::radians(std::clamp(settings.slopeLimit, 0.0f, 90.0f)))) {}

bool CharacterMotor::Walkable(const glm::vec3& normal) const { return normal.y >= cosSlopeLimit_ - 1e-4f; }

CharacterMotor::Result CharacterMotor::Move(const glm::vec3& position, const glm::vec3& displacement, bool wasGrounded) {
    glm::vec3 start = queries_.Depenetrate(position);
    glm::vec3 horizontal(displacement.x, 0.0f, displacement.z);
    bool lift = wasGrounded && settings_.stepOffset > 0.0f && glm::length(horizontal) > kEpsilon;
    Attempt attempt = Try(start, displacement, lift);
    if (lift && (attempt.steepLanding || attempt.sideBlocked)) {
        Attempt flat = Try(start, displacement, false);
        // Progress along the intended horizontal direction decides; landing on
        // something too steep to stand on disqualifies the lifted move.
        glm::vec3 dir = glm::normalize(horizontal);
        float lifted = glm::dot(attempt.position - start, dir);
        float level = glm::dot(flat.position - start, dir);
        if (attempt.steepLanding || level > lifted + 1e-4f) attempt = flat;
    }
    return {attempt.position, attempt.flags};
}

CharacterMotor::Attempt CharacterMotor::Try(const glm::vec3& start, const glm::vec3& displacement, bool lift) {
    Attempt out;
    glm::vec3 p = start;
    float up = std::max(displacement.y, 0.0f);
    float down = std::max(-displacement.y, 0.0f);
    float stepUp = lift ? settings_.stepOffset : 0.0f;

    float lifted = 0.0f;
    if (up + stepUp > kEpsilon) {
        Travel t = Straight(p, kUp, up + stepUp);
        // Only blocking the requested upward motion counts as hitting the head;
        // a ceiling that merely stops the step lift does not.
        if (t.hit && t.distance < up - kEpsilon) out.flags |= CollisionFlags::Above;
        lifted = std::max(0.0f, t.distance - up);
    }

    glm::vec3 horizontal(displacement.x, 0.0f, displacement.z);
    if (glm::length(horizontal) > kEpsilon) {
        CollisionFlags side = Slide(p, horizontal);
        out.sideBlocked = side != CollisionFlags::None;
        out.flags |= side;
    }

    if (down + lifted > kEpsilon) out.flags |= Descend(p, down + lifted, out.steepLanding);
    out.position = p;
    return out;
}

CharacterMotor::Travel CharacterMotor::Straight(glm::vec3& position, const glm::vec3& dir, float distance) {
    const float skin = settings_.skinWidth;
    Travel t;
    t.hit = queries_.Sweep(position, dir, distance + skin);
    if (!t.hit) {
        t.distance = distance;
    } else {
        // Stop a skin's width short of the hit; a hit inside the skin is a touch.
        t.distance = std::clamp(t.hit->distance - skin, 0.0f, distance);
    }
    position += dir * t.distance;
    return t;
}

CollisionFlags CharacterMotor::Slide(glm::vec3& position, glm::vec3 motion) {
    CollisionFlags flags = CollisionFlags::None;
    const glm::vec3 intended = motion;
    glm::vec3 planes[kMaxSlides];
    int planeCount = 0;
    for (int i = 0; i < kMaxSlides; ++i) {
        float length = glm::length(motion);
        if (length < kEpsilon) break;
        glm::vec3 dir = motion / length;
        Travel t = Straight(position, dir, length);
        if (!t.hit) break;
        glm::vec3 n = t.hit->normal;
        if (!Walkable(n)) {
            // Walls and steep slopes block sideways only: sliding along them must
            // not lift the character, so their normal is flattened.
            flags |= CollisionFlags::Sides;
            n.y = 0.0f;
            float nl = glm::length(n);
            if (nl < 1e-4f) break;
            n /= nl;
        }
        planes[planeCount++] = n;
        motion = Constrain(dir * (length - t.distance), planes, planeCount);
        // Never slide back against the requested direction (stops corner jitter).
        if (glm::dot(motion, intended) <= 0.0f) break;
    }
    return flags;
}

CollisionFlags CharacterMotor::Descend(glm::vec3& position, float distance, bool& steep) {
    CollisionFlags flags = CollisionFlags::None;
    glm::vec3 motion(0.0f, -distance, 0.0f);
    glm::vec3 planes[kMaxSlides];
    int planeCount = 0;
    for (int i = 0; i < kMaxSlides; ++i) {
        float length = glm::length(motion);
        if (length < kEpsilon) break;
        glm::vec3 dir = motion / length;
        Travel t = Straight(position, dir, length);
        if (!t.hit) break;
        if (IsGround(position, *t.hit)) {
            flags |= CollisionFlags::Below;
            steep = false;
            return flags;
        }
        // Too steep to stand on: slide down along it.
        flags |= CollisionFlags::Sides;
        steep = true;
        planes[planeCount++] = t.hit->normal;
        motion = Constrain(dir * (length - t.distance), planes, planeCount);
        if (planeCount > 1 && glm::length(motion) < kEpsilon) {
            // Wedged between steep surfaces: they hold the character up together.
            flags |= CollisionFlags::Below;
            steep = false;
            return flags;
        }
    }
    return flags;
}

bool CharacterMotor::IsGround(const glm::vec3& position, const Hit& hit) {
    if (Walkable(hit.normal)) return true;
    // A capsule resting on the edge of a ledge sees a tilted normal although the
    // ledge is flat. When the contact is under the bottom cap, look at the surface
    // right beside the contact point, on the side away from the capsule's axis.
    float bottomCentre = position.y - std::max(0.0f, settings_.height * 0.5f - settings_.radius);
    if (hit.point.y > bottomCentre) return false;
    glm::vec3 out = hit.point - position;
    out.y = 0.0f;
    float len = glm::length(out);
    out = len > 1e-4f ? out / len : glm::vec3(0.0f);
    glm::vec3 origin = hit.point + out * kProbeInset + kUp * kProbeHeight;
    auto probe = queries_.Ray(origin, -kUp, kProbeHeight * 2.0f);
    return probe && Walkable(probe->normal);
}

} // namespace engine
