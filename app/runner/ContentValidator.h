#pragma once
// `fps validate`: loads every content file (settings, sprites, input map, sounds,
// every scene and template with all their references) without running anything, and
// checks that the first scene and every sound, template and scene that code declares
// it looks up by name (DeclaredName) exist.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class ContentValidator {
public:
    // Returns the number of errors found; each is one line on `err`.
    static int Validate(const std::string& contentDir, std::ostream& out, std::ostream& err);
    // The checks of the game's own content (levels and their catalogue, arenas,
    // vehicles, weapons, spawners, stores, enemies, objectives, advertising) on the
    // given scenes and templates, each problem a line naming file and JSON path.
    static void CheckFiles(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                           const std::vector<std::string>& resources,
                           const std::function<void(const std::string&)>& error);
    // The `fps validate [--content DIR]` command; returns the exit code.
    static int Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

} // namespace app
