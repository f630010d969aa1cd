/*
 * Connects a component to its owner object and to the running engine: enabling, coroutines,
 * delayed calls by method name, and messages. Little is decided here; the work goes to the current
 * engine's routine and invoke schedulers, together with this component's pointer, or to the owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the engine is told, because OnEnabledChanged works out the new state from this
    // flag.
    enabled_ = enabled;
    Engine::Current().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

Coroutine Component::StartCoroutine(Routine routine) {
    // Only the object's state counts: a disabled component on an active object can still start a
    // coroutine. A refused caller gets an empty Coroutine.
    if (!owner_->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + owner_->name() +
                        "' is inactive");
        return {};
    }
    return Engine::Current().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine routine) { Engine::Current().routines().Stop(routine); }
void Component::StopAllCoroutines() { Engine::Current().routines().StopAll(this); }

namespace {
const MethodInfo* InvokableMethod(const Component& c, std::string_view method) {
    const MethodInfo* m = c.type().FindMethod(method);
    // A delayed call has no argument to pass, so a method that takes one is refused like an
    // unknown name.
    if (!m || m->arg != ArgKind::None) {
        Debug::LogError("Trying to invoke method " + c.type().name() + "." + std::string(method) +
                        " that has no parameterless method of that name");
        return nullptr;
    }
    return m;
}
} // namespace

void Component::Invoke(std::string_view method, float delaySeconds) {
    InvokeRepeating(method, delaySeconds, 0.0f);
}

void Component::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    const MethodInfo* m = InvokableMethod(*this, method);
    if (!m) return;
    Engine& e = Engine::Current();
    // The due time is absolute game time: at time 10 a delay of 2 gives 12. It comes no nearer
    // while the time scale is 0.
    e.invokes().Schedule(this, m, e.time().time + delaySeconds, repeatSeconds, e.time().frameCount);
}

void Component::CancelInvoke() { Engine::Current().invokes().Cancel(this, nullptr); }

void Component::CancelInvoke(std::string_view method) {
    // An unknown name must not reach Cancel as null, which is the form used to cancel without
    // naming a method.
    if (const MethodInfo* m = type().FindMethod(method)) Engine::Current().invokes().Cancel(this, m);
}

bool Component::IsInvoking() const { return Engine::Current().invokes().IsPending(this, nullptr); }

bool Component::IsInvoking(std::string_view method) const {
    const MethodInfo* m = type().FindMethod(method);
    return m && Engine::Current().invokes().IsPending(this, m);
}

void Component::SendMessage(std::string_view method, const MethodArg& arg) { owner_->SendMessage(method, arg); }

// Defined here, where a component is a complete type (the registry sits below the core).
std::unique_ptr<Component> TypeInfo::Create() const { return create_(); }

} // namespace engine
