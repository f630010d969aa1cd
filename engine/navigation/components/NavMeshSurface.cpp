/*
 * Hands a surface's fields to the bake and ties its live time to NavigationWorld's list. Enabling
 * and disabling only register the change and leave the baking to the end of the frame, while Bake
 * runs it immediately.
 */
#include "engine/navigation/components/NavMeshSurface.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/components/NavigationWorld.h"

namespace engine {

NavMeshSettings NavMeshSurface::settings() const {
    // layerMask is not part of the settings; Rebuild reads it from the surface to choose the
    // colliders.
    NavMeshSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlopeDegrees = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    return s;
}

bool NavMeshSurface::Bake() {
    // An inactive surface is not in the world's list, so a rebuild would ignore it.
    if (!isActiveAndEnabled()) {
        Debug::LogError("NavMeshSurface.BuildNavMesh called on an inactive surface ('" + gameObject().name() + "')");
        return false;
    }
    // Rebuilds the one shared mesh from the first live surface, which need not be this one.
    return NavigationWorld::Current().Rebuild();
}

void NavMeshSurface::OnEnable() { NavigationWorld::Current().AddSurface(*this); }

void NavMeshSurface::OnDisable() { NavigationWorld::Current().RemoveSurface(*this); }

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    t.Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("maxClimb", &NavMeshSurface::maxClimb)
        .Field("maxSlope", &NavMeshSurface::maxSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Method("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
}

} // namespace engine
