#pragma once
// The validate checks of deathmatch arenas, on the content files as written (objects
// built from templates are followed through their includes and overrides), so every
// problem names its file and JSON path:
//  - the arena of every difficulty ("Easy_TDM", "Medium_TDM", "Hard_TDM") exists;
//  - an arena template carries a TDM_Manager on its root, with player spawn points;
//  - every soldier's TDM_Handler names a pool entry of the arena's PoolManager, and so
//    does the TDM_Handler of every template that entry makes;
//  - the name lists the soldiers draw from hold at least as many distinct names as
//    the arena has soldiers;
//  - the result board's rows do not outnumber the records they show.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class ArenaContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& resources, const Sink& error);

    // Whether a resource path names a deathmatch arena template.
    static bool IsArenaTemplate(const std::string& resourcePath);
};

} // namespace app
