#pragma once
// Scene builders and a callback recorder shared by the physics component tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/BoxCollider.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"

namespace physics_scene {

using namespace engine;

constexpr double kStep = 0.02;  // one fixed step per frame

inline void Steps(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kStep);
}

// A box of the given world size (through the object's scale), optionally dynamic.
inline GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, bool dynamic = false) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(size);
    o->AddComponent<BoxCollider>();
    if (dynamic) o->AddComponent<Rigidbody>();
    return o;
}

// Static 40 x 1 x 40 slab whose top face is y = 0.
inline GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

inline GameObject* Sphere(const std::string& name, glm::vec3 position, float radius, bool dynamic = false) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(position);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    if (dynamic) o->AddComponent<Rigidbody>();
    return o;
}

// Records the physics callbacks it receives; hooks let a test act inside them.
class ContactLog : public Component {
public:
    struct Entry {
        std::string what;     // "CollisionEnter", "TriggerExit", ...
        Collider* other = nullptr;
        Collision collision;  // collision callbacks only
    };
    std::vector<Entry> entries;
    std::function<void(ContactLog&, const Collision&)> onCollisionEnter;
    std::function<void(ContactLog&, Collider&)> onTriggerEnter;

    void OnCollisionEnter(const Collision& c) override {
        entries.push_back({"CollisionEnter", c.collider, c});
        if (onCollisionEnter) onCollisionEnter(*this, c);
    }
    void OnCollisionStay(const Collision& c) override { entries.push_back({"CollisionStay", c.collider, c}); }
    void OnCollisionExit(const Collision& c) override { entries.push_back({"CollisionExit", c.collider, c}); }
    void OnTriggerEnter(Collider& other) override {
        entries.push_back({"TriggerEnter", &other, {}});
        if (onTriggerEnter) onTriggerEnter(*this, other);
    }
    void OnTriggerStay(Collider& other) override { entries.push_back({"TriggerStay", &other, {}}); }
    void OnTriggerExit(Collider& other) override { entries.push_back({"TriggerExit", &other, {}}); }

    int Count(const std::string& what) const {
        int n = 0;
        for (const Entry& e : entries) n += e.what == what;
        return n;
    }
    const Entry* First(const std::string& what) const {
        for (const Entry& e : entries)
            if (e.what == what) return &e;
        return nullptr;
    }
    // Entries other than the Stay ones, in order.
    std::vector<std::string> Changes() const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            if (e.what.find("Stay") == std::string::npos) out.push_back(e.what);
        return out;
    }
};

} // namespace physics_scene
