#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the
// parent/child links of the hierarchy. Embedded in every GameObject.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void SetLocalRotation(const glm::quat& r) { localRotation_ = glm::normalize(r); }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 localEulerAngles() const;               // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose. Root objects (most moving ones) take the inline path: the value
    // stays in registers instead of going through memory into an out-of-line call.
    glm::vec3 position() const { return parent_ ? ParentedPosition() : localPosition_; }
    glm::quat rotation() const { return parent_ ? ParentedRotation() : localRotation_; }
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& world) {
        if (parent_) {
            SetParentedPosition(world);
            return;
        }
        // Component by component: a caller that just changed one coordinate of
        // `world` on the stack would stall a wider copy until that store lands.
        localPosition_.x = world.x;
        localPosition_.y = world.y;
        localPosition_.z = world.z;
    }
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;                    // degrees
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    void Translate(const glm::vec3& world) { SetPosition(position() + world); }
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void Rotate(const glm::vec3& eulerDegrees);       // in local space

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Finds a descendant by a path of child names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform* root();
    const Transform* root() const;
    // True when this is `ancestor` or lies anywhere below it.
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();

private:
    glm::vec3 ParentedPosition() const;
    glm::quat ParentedRotation() const;
    void SetParentedPosition(const glm::vec3& world);

    friend class GameObject;
    friend class Engine;
    friend class ContentLoader;
    // What a pose read or write touches comes first, so it shares one cache line.
    Transform* parent_ = nullptr;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    GameObject& owner_;
    std::vector<Transform*> children_;
};

} // namespace engine
