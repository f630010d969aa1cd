#pragma once
// A sphere collider. The radius grows with the largest axis of the object's scale.
#include "engine/physics/components/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);  // a negative radius is taken by magnitude

    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    void Describe(ColliderDesc& desc, const glm::vec3& scale) const override;

private:
    float radius_ = 0.5f;
};

} // namespace engine
