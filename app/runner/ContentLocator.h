#pragma once
// Where the game reads its content when no --content is given: FPS_CONTENT_DIR
// when it is set, else the content of an installed game (share/fps/content
// beside the bin/ folder of the running executable), else the content folder
// of the source tree the game was built from.
#include <string>

namespace app {

class ContentLocator {
public:
    // For this process (its executable is read from /proc/self/exe).
    static std::string Default();
    // For an executable at `executable`; `env` is FPS_CONTENT_DIR's value, null when unset.
    static std::string Find(const std::string& executable, const char* env);
    // The content folder of an installed game started from `executable`; empty
    // when there is no such folder.
    static std::string Installed(const std::string& executable);
};

} // namespace app
