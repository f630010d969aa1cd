/*
 * Describes a capsule to the physics world from a radius, a height and an axis. The setters refuse
 * bad input and rebuild only on a real change; sign and scale are dealt with in Describe, so the
 * fields keep the values as they were set.
 */
#include "engine/physics/components/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) throw std::invalid_argument("CapsuleCollider::SetRadius: radius is not finite");
    if (radius == radius_) return;
    radius_ = radius;
    Rebuild();
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height)) throw std::invalid_argument("CapsuleCollider::SetHeight: height is not finite");
    if (height == height_) return;
    height_ = height;
    Rebuild();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2)
        throw std::invalid_argument("CapsuleCollider::SetDirection: direction must be 0 (X), 1 (Y) or 2 (Z)");
    if (direction == direction_) return;
    direction_ = direction;
    Rebuild();
}

void CapsuleCollider::Describe(ColliderDesc& desc, const glm::vec3& scale) const {
    desc.shape = ColliderShape::Capsule;
    int axis = direction_;
    // Reflect binds the field itself, so a value can arrive here without passing SetDirection's
    // check.
    if (axis < 0 || axis > 2) {
        Debug::LogWarning("CapsuleCollider on '" + gameObject().name() + "': direction " + std::to_string(axis) +
                          " is not 0, 1 or 2; the capsule stands along Y");
        axis = 1;
    }
    // The modulo picks the two axes across the capsule. With axis 1, scale (2, 3, 1), radius 0.5
    // and height 2, across is 2, the radius becomes 1 and the height 6.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    desc.direction = axis;
    desc.radius = std::abs(radius_) * across;
    desc.height = std::abs(height_) * scale[axis];
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    ReflectCollider(t);
    t.Field("radius", &CapsuleCollider::radius_).Field("height", &CapsuleCollider::height_).Field("direction",
                                                                                                   &CapsuleCollider::direction_);
}

} // namespace engine
