#pragma once
// The validate checks of patrols, death sounds and the ammunition shown on weapons, on
// the content files as written (each problem names its file and JSON path):
//  - a Patrol has at least one position (without one the character is removed);
//  - an EnemyDeathSound's weights are not negative and add up to more than 0;
//  - an FPSWeaponShellHandle showing a belt has cartridges in it, and one showing a
//    single shell or a rocket names it.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class EnemyContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
