#pragma once
// A box collider: `size` is the full extent along the object's axes, before scale.
#include "engine/physics/components/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 size() const { return size_; }
    void SetSize(const glm::vec3& size);  // negative extents are taken by magnitude

    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    void Describe(ColliderDesc& desc, const glm::vec3& scale) const override;

private:
    glm::vec3 size_{1.0f};
};

} // namespace engine
