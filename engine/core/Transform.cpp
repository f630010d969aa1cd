/*
 * Stores only the pose relative to the parent and computes world values on demand by recursing up
 * the parent chain, so a parent's change shows in its children at once and the cost grows with
 * depth. World setters turn the value into the parent's space first. Links between objects are not
 * edited here: SetParent and SetAsLastSibling hand that to the engine.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
// Only the quaternion is kept, so reading the angles back may give a different triple for the same
// rotation.
void Transform::SetLocalEulerAngles(const glm::vec3& d) { localRotation_ = glm::quat(glm::radians(d)); }

glm::vec3 Transform::ParentedPosition() const { return parent_->TransformPoint(localPosition_); }

glm::quat Transform::ParentedRotation() const { return parent_->rotation() * localRotation_; }

// Multiplies axis by axis and ignores rotation, so it is only approximate for a rotated object
// under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetParentedPosition(const glm::vec3& world) { localPosition_ = parent_->InverseTransformPoint(world); }

void Transform::SetRotation(const glm::quat& world) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const { return glm::degrees(glm::eulerAngles(rotation())); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(glm::quat(glm::radians(d))); }

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    glm::vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the outermost ancestor inwards: with position x 10, scale 2 and no
// rotation, local 1 maps to 12, and 12 maps back to (12 - 10) / 2 = 1. An axis with zero scale
// gives 0 instead of a division by zero.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    glm::vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    glm::vec3 s = localScale_;
    glm::vec3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
    return glm::vec3(s.x != 0 ? unrotated.x / s.x : 0.0f, s.y != 0 ? unrotated.y / s.y : 0.0f,
                     s.z != 0 ? unrotated.z / s.z : 0.0f);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // A direction within about 0.8 degrees of the up axis, or of its opposite, cannot fix the
    // roll, so +Z stands in as up.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAt looks down -Z; objects here face +Z.
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    localRotation_ = glm::normalize(localRotation_ * glm::quat(glm::radians(eulerDegrees)));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would create a cycle
    // The world pose must be read before Reparent, and the setters below must run after it,
    // because both depend on the current parent.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    Engine::Current().Reparent(owner_, newParent ? &newParent->owner_ : nullptr);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent of 2 becomes local 3; on an axis where the parent's scale
        // is 0, the world value is taken as it is.
        localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
    }
}

// Each step looks at direct children only and takes the first match without backtracking. An empty
// path returns this object.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->owner_.name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

const Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    // Root objects have no parent list, so their order comes from the engine.
    const auto& list = parent_ ? parent_->children_ : Engine::Current().RootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetAsLastSibling() { Engine::Current().MoveToLastSibling(owner_); }

} // namespace engine
