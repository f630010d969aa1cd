#pragma once
// Base of everything that lives in a scene (objects and components). Each one owns a
// slot in the engine's handle table, so handles to it read as none once it is gone.
#include <cstdint>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // True once Destroy was requested; the object stays usable until the end of the frame.
    bool IsDestroying() const { return destroying_; }

private:
    friend class Engine;
    ObjectId id_;
    bool destroying_ = false;
};

// Resolves an id to the live object in the current engine, or nullptr.
Object* ResolveObject(ObjectId id);

} // namespace engine
