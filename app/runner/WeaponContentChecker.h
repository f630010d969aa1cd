#pragma once
// The validate check of weapon launchers, on the content files as written (so every
// problem names its file and JSON path): a WS_WeaponLauncher (its own fields over
// those of the template its object is built from) needs muzzle points, a projectile
// template and a fire rate above 0. At run time such a launcher stays harmless.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class WeaponContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
