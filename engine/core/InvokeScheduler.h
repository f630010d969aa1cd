#pragma once
// Delayed and repeating calls of methods by name, in game time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;
struct MethodInfo;

class InvokeScheduler {
public:
    void Schedule(Component* owner, const MethodInfo* method, double due, float repeat, int64_t frame);
    void Cancel(const Component* owner, const MethodInfo* method);  // method null: all of owner's
    bool IsPending(const Component* owner, const MethodInfo* method) const;
    void Forget(const Component* owner);  // the owner is being destroyed
    // Calls every due method; calls scheduled during this pass wait for the next one.
    void Tick(int64_t frame, double gameTime);
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        Component* owner;
        const MethodInfo* method;
        double due;
        float repeat;
        int64_t frame;
        bool dead;
    };
    std::vector<Entry> entries_;
    int busy_ = 0;
};

} // namespace engine
