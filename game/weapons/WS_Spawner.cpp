/*
 * Creates objects on a timer under a population cap. Update runs its checks first, then places the
 * object through SpawnPlacement and pulls locked axes back to the spawner's position.
 */
#include "game/weapons/WS_Spawner.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "game/weapons/SpawnPlacement.h"

namespace game {

void WS_Spawner::Reflect(engine::TypeBuilder<WS_Spawner>& t) {
    t.Field("ObjectSpawn", &WS_Spawner::ObjectSpawn)
        .Field("ScaleMult", &WS_Spawner::ScaleMult)
        .Field("RandomScale", &WS_Spawner::RandomScale)
        .Field("TimeSpawn", &WS_Spawner::TimeSpawn)
        .Field("ObjectCount", &WS_Spawner::ObjectCount)
        .Field("Radiun", &WS_Spawner::Radiun)
        .Field("LockX", &WS_Spawner::LockX)
        .Field("LockY", &WS_Spawner::LockY)
        .Field("LockZ", &WS_Spawner::LockZ)
        .Field("timeSpawnTemp", &WS_Spawner::timeSpawnTemp);
}

void WS_Spawner::Update() {
    if (!ObjectSpawn.tmpl) return;
    const float now = static_cast<float>(engine::Time::time());
    if (now < timeSpawnTemp + TimeSpawn) return;
    // ObjectCount is a strict cap: at its default of 0 even an empty scene gives 0 >= 0 and
    // nothing spawns.
    if (static_cast<float>(SpawnPlacement::LiveEnemies(enemies_)) >= ObjectCount) return;
    const glm::vec3 here = transform().position();
    engine::GameObject* spawned = SpawnPlacement::Spawn(ObjectSpawn, here, Radiun, RandomScale, ScaleMult);
    if (!spawned) return;
    glm::vec3 p = spawned->transform().position();
    if (LockX) p.x = here.x;
    if (LockY) p.y = here.y;
    if (LockZ) p.z = here.z;
    spawned->transform().SetPosition(p);
    // The timer restarts only after a successful spawn. With TimeSpawn 20, a last spawn at 100 and
    // a full scene until 130, the next one comes at 130.
    timeSpawnTemp = now;
}

} // namespace game
