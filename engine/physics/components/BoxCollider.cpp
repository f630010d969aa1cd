/*
 * Describes a box to the physics world from a size that may hold negative extents, and rebuilds
 * the live collider when that size changes.
 */
#include "engine/physics/components/BoxCollider.h"
#include "engine/core/ComponentReflect.h"

#include <cmath>
#include <stdexcept>

namespace engine {

void BoxCollider::SetSize(const glm::vec3& size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z))
        throw std::invalid_argument("BoxCollider::SetSize: size is not finite");
    if (size == size_) return;
    size_ = size;
    Rebuild();
}

void BoxCollider::Describe(ColliderDesc& desc, const glm::vec3& scale) const {
    desc.shape = ColliderShape::Box;
    // A size of (-2, 1, 1) under scale (3, 1, 1) gives (6, 1, 1).
    desc.size = glm::abs(size_) * scale;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    ReflectCollider(t);
    t.Field("size", &BoxCollider::size_);
}

} // namespace engine
