#pragma once
// The live (enabled, active) components of one kind, so systems that visit them every
// frame never scan the scene. Order is the order they went live.
#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class LiveList {
public:
    void Add(T* item) {
        if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
    }
    void Remove(T* item) { items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end()); }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

} // namespace engine
