#pragma once
// Base of every behaviour. The engine calls the lifecycle methods below; a type only
// takes part in the per-frame passes it overrides.
#include <cstdint>
#include <string_view>

#include "engine/core/ComponentPool.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/registry/MethodArg.h"
#include "engine/registry/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Components live in size-class pools (see ComponentPool).
    static void* operator new(std::size_t size) { return ComponentPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ComponentPool::Free(p, size); }

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    // Physics callbacks (delivered after each fixed step).
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Routines owned by this component.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Delayed calls by method name, in game time. The name is resolved now.
    void Invoke(std::string_view method, float delaySeconds);
    void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

    void SendMessage(std::string_view method, const MethodArg& arg = {});

private:
    friend class Engine;
    friend class GameObject;
    friend class ContentLoader;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool live_ = false;  // enabled, awake and active in the hierarchy
    int32_t listSlot_[4] = {-1, -1, -1, -1};  // positions in the engine's per-frame lists
};

} // namespace engine

// GameObject.h defines Component::GetComponent once both classes are complete.
#include "engine/core/GameObject.h"
