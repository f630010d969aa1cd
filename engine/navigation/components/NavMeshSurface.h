#pragma once
// Marks level geometry for the navigation mesh. While a surface is live, the mesh is
// baked from every enabled, solid (non-trigger) static collider in the physics world
// whose layer is in layerMask, whichever object carries it. When several surfaces
// are live the first one's settings are used. Going live or away asks for a bake at
// the end of the frame; BuildNavMesh bakes at once.
#include "engine/core/Component.h"
#include "engine/navigation/NavMeshSettings.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    float agentRadius = 0.4f;     // walls are kept this far from the walkable area
    float agentHeight = 1.8f;     // free headroom needed
    float maxClimb = 0.4f;        // highest step walked up or down
    float maxSlope = 45.0f;       // degrees
    float cellSize = 0.2f;        // horizontal voxel size
    float cellHeight = 0.1f;      // vertical voxel size
    float tileSize = 32.0f;       // metres
    float minRegionArea = 2.0f;   // smaller isolated patches (m^2) are dropped
    int layerMask = -1;           // layers of the colliders that make the mesh

    NavMeshSettings settings() const;
    // Bakes now; false (with the reason logged) when it fails.
    bool Bake();
    void BuildNavMesh() { Bake(); }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<NavMeshSurface>& t);
};

} // namespace engine
