#pragma once
// Bake parameters of a navigation mesh. Defaults fit a human-sized soldier.
namespace engine {

struct NavMeshSettings {
    float agentRadius = 0.4f;      // walls are kept this far from the walkable area
    float agentHeight = 1.8f;      // minimum free headroom
    float maxClimb = 0.4f;         // highest step that can be walked up or down
    float maxSlopeDegrees = 45.0f; // steeper surfaces are not walkable
    float cellSize = 0.2f;         // horizontal voxel size
    float cellHeight = 0.1f;       // vertical voxel size
    float tileSize = 32.0f;        // edge of one mesh tile in metres (rounded to whole cells)
    float minRegionArea = 2.0f;    // isolated walkable patches smaller than this (m^2) are dropped
    int workerThreads = 0;         // threads used to bake tiles; 0 picks the hardware count
};

} // namespace engine
