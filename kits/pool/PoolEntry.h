#pragma once
// One named entry of an object pool: the template its objects are made from and
// how many to make ready when the pool wakes.
//   {"name": "EnemySoldier", "prefab": "Soldiers/Enemy", "preload": 6}
#include <string>

#include "engine/content/TemplateCodec.h"
#include "engine/content/TemplateRef.h"
#include "engine/registry/TypeBuilder.h"

namespace kits {

struct PoolEntry {
    std::string name;
    engine::TemplateRef prefab;
    int preload = 0;

    static void Reflect(engine::TypeBuilder<PoolEntry>& t) {
        t.Name("PoolEntry").Field("name", &PoolEntry::name).Field("prefab", &PoolEntry::prefab).Field("preload", &PoolEntry::preload);
    }
};

} // namespace kits
