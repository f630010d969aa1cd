#pragma once
// A capsule collider along one of the object's axes (direction 0 = X, 1 = Y, 2 = Z).
// `height` is the full height including both caps; it is scaled by the axis's scale,
// the radius by the larger of the other two.
#include "engine/physics/components/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int direction);  // throws std::invalid_argument outside 0..2

    static void Reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    void Describe(ColliderDesc& desc, const glm::vec3& scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
