#pragma once
// Generational slot storage: values live in reusable slots, and an (index,
// generation) pair names one value for its lifetime only. Lookups with a stale
// or made-up pair return nullptr instead of touching a reused slot.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class SlotMap {
public:
    struct Key {
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    template <class... Args>
    Key Emplace(Args&&... args) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::forward<Args>(args)...);
        ++size_;
        return {index, slot.generation};
    }

    // Destroys the value; returns false when the key is not live.
    bool Erase(Key key) {
        if (!Get(key)) return false;
        Slot& slot = slots_[key.index];
        slot.value.reset();
        // Generation 0 is never handed out, so default-constructed keys stay invalid.
        if (++slot.generation == 0) slot.generation = 1;
        free_.push_back(key.index);
        --size_;
        return true;
    }

    T* Get(Key key) {
        if (key.generation == 0 || key.index >= slots_.size()) return nullptr;
        Slot& slot = slots_[key.index];
        return slot.value && slot.generation == key.generation ? &*slot.value : nullptr;
    }
    const T* Get(Key key) const { return const_cast<SlotMap*>(this)->Get(key); }

    // Live value in a slot regardless of generation (for internal back-references).
    T* AtIndex(uint32_t index) {
        return index < slots_.size() && slots_[index].value ? &*slots_[index].value : nullptr;
    }
    const T* AtIndex(uint32_t index) const { return const_cast<SlotMap*>(this)->AtIndex(index); }

    uint32_t GenerationAt(uint32_t index) const { return index < slots_.size() ? slots_[index].generation : 0; }

    // Visits live values in slot order, which keeps iteration deterministic.
    template <class F>
    void ForEach(F&& f) {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value) f(i, *slots_[i].value);
    }
    template <class F>
    void ForEach(F&& f) const {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value) f(i, *slots_[i].value);
    }

    size_t Size() const { return size_; }

private:
    struct Slot {
        std::optional<T> value;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t size_ = 0;
};

} // namespace engine
