#pragma once
// A reference to an object or component that reads as none once the target is
// destroyed. Never keep raw pointers across frames; keep handles.
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? static_cast<const Object*>(target)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : id_(other.id()) {}

    T* get() const {
        if (id_.index == 0) return nullptr;
        return static_cast<T*>(ResolveObject(id_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* other) const { return get() == other; }
    template <class U>
    bool operator==(const Handle<U>& other) const {
        return get() == static_cast<const Object*>(other.get()) || (get() == nullptr && other.get() == nullptr);
    }

    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    ObjectId id_{};
};

} // namespace engine
