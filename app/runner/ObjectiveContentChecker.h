#pragma once
// The validate checks of the level objectives, on the content files as written (each
// problem names its file and JSON path):
//  - a BombController has charges (allBombSpots) to detonate;
//  - a level template's special targets add up: its _LevelManager's totalSpecialTask
//    equals the hostages, kill targets, bombs and special soldiers the level carries
//    (objects built from templates counted with what their templates hold), a level
//    with kill targets sets isSpecialTask and a level with a bomb isToDefuseBomb.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class ObjectiveContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
