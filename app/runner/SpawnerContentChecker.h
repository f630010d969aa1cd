#pragma once
// The validate checks of the weapon system's spawners and waypoint paths, on the
// content files as written (so every problem names its file and JSON path):
//  - a WS_EnemySpawner or WS_Spawner spawns only while fewer "Enemy" objects than its
//    ObjectCount are alive: a count of 0 or below (or none authored) never spawns;
//  - its Radiun is a spread around it and cannot be below 0;
//  - the path a WS_WaypointRider follows is the children of the object named
//    "Waypoints": such an object with no children is a path with no points.
// An object built from a template and overriding a spawner's fields is checked on the
// fields it sets; what it leaves out is checked in the template.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class SpawnerContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
