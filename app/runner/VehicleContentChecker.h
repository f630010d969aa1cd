#pragma once
// The validate check of enemy vehicles, on the content files as written (so every
// problem names its file and JSON path): a vehicle (an object carrying an
// Enemy_VahicleController, itself or through the template it is built from) whose
// path mover has a path (a pathContainer or points) must bind a waypoint event that
// calls VahicleReachedToPointOfFire; without it the vehicle drives and never fires.
// Vehicle templates that leave the path to the level are building blocks and pass.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class VehicleContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
