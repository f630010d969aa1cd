#pragma once
// The per-engine state of the subsystems, found by type. The runtime provides each
// subsystem's state when it assembles an engine; the subsystem's own facades read it
// (`Engine::Current().Service<PrefStore>()`) without knowing the runtime. A lookup is
// an index into a small table: no strings, no allocation.
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace engine {

class ServiceSlots {
public:
    template <class T>
    void Provide(T& service) {
        const size_t i = IndexOf<T>();
        if (i >= slots_.size()) slots_.resize(i + 1, nullptr);
        slots_[i] = &service;
    }
    // The service of that type; throws std::logic_error when none was provided.
    template <class T>
    T& Get() const {
        T* found = Find<T>();
        if (!found) Missing(typeid(T).name());
        return *found;
    }
    template <class T>
    T* Find() const {
        const size_t i = IndexOf<T>();
        return i < slots_.size() ? static_cast<T*>(slots_[i]) : nullptr;
    }
    void Clear() { slots_.clear(); }

private:
    static size_t NextIndex();
    template <class T>
    static size_t IndexOf() {
        static const size_t index = NextIndex();
        return index;
    }
    [[noreturn]] static void Missing(const char* type);

    std::vector<void*> slots_;
};

} // namespace engine
