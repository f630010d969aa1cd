#pragma once
// Private to the PhysicsWorld sources: a ray through the world that tests boxes, spheres
// and capsules, alone or as children of a small compound, exactly. Bullet's own ray test
// casts a point against each convex shape with a simplex solver: slower, and off by a few
// millimetres on curved shapes. Any other shape still goes through Bullet's single-object
// ray test. As with Bullet's, a ray that starts inside a shape does not hit it.
#include <btBulletCollisionCommon.h>

namespace engine::physics_internal {

// Casts from `from` to `to` (world space) and reports hits to `result` as
// btCollisionWorld::rayTest does: only hits closer than the callback's closest fraction,
// normals in world space, and for a compound's child its index in
// m_localShapeInfo->m_triangleIndex.
void ExactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& result);

} // namespace engine::physics_internal
