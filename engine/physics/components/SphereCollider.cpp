/*
 * Feeds a sphere's radius into the shared collider code: the setter stores a finite value and
 * calls for a rebuild, and Describe turns it into a scaled sphere.
 */
#include "engine/physics/components/SphereCollider.h"
#include "engine/core/ComponentReflect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) throw std::invalid_argument("SphereCollider::SetRadius: radius is not finite");
    // An unchanged radius skips the rebuild.
    if (radius == radius_) return;
    radius_ = radius;
    Rebuild();
}

void SphereCollider::Describe(ColliderDesc& desc, const glm::vec3& scale) const {
    desc.shape = ColliderShape::Sphere;
    // Radius -0.5 at scale (1, 3, 2) gives 1.5.
    desc.radius = std::abs(radius_) * std::max({scale.x, scale.y, scale.z});
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    ReflectCollider(t);
    t.Field("radius", &SphereCollider::radius_);
}

} // namespace engine
