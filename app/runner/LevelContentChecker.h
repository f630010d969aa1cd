#pragma once
// The validate checks of campaign levels, on the content files as written (so every
// problem names its file and JSON path):
//  - every scene the mission catalogue (a MissionManager's TotalMissions) names exists;
//  - every level template ("Mission_" and a number) carries a _LevelManager on its root;
//  - every _LevelManager, in a template or a scene, lists as many thresholds
//    (nextWave) and, with a rocket supply, as many rocket flags (hasRGPIn) as waves
//    (Enemies), and has at least one wave or something else that can win it.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class ContentLibrary;
class Template;
}

namespace app {

class LevelContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);

    // Calls `visit` for every component of the given type in the file (a scene or a
    // template as written), with its JSON path.
    static void ForEachComponentInFile(const engine::Template& file, const char* type,
                                       const std::function<void(const nlohmann::json&, const std::string&)>& visit);

    // Whether a resource path names a campaign level template.
    static bool IsLevelTemplate(const std::string& resourcePath);
};

} // namespace app
