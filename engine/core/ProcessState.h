#pragma once
// Process-wide game state (singleton instances, created flags, counters). Each one
// registers here, and every new engine puts them back to their initial values so
// nothing leaks from one run or test into the next.
//   static inline Static<bool> created{false};
#include <functional>
#include <utility>

namespace engine {

class ProcessState {
public:
    static void Register(std::function<void()> reset);
    static void ResetAll();
};

template <class T>
class Static {
public:
    explicit Static(T initial) : initial_(initial), value_(std::move(initial)) {
        ProcessState::Register([this] { value_ = initial_; });
    }
    Static(const Static&) = delete;
    Static& operator=(const Static&) = delete;

    Static& operator=(const T& v) {
        value_ = v;
        return *this;
    }
    T& get() { return value_; }
    const T& get() const { return value_; }
    operator T&() { return value_; }
    operator const T&() const { return value_; }
    T* operator->() { return &value_; }

private:
    T initial_;
    T value_;
};

} // namespace engine
