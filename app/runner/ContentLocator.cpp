/*
 * Turns the running executable's path and one environment value into a content folder path.
 * Default reads both from the process and Find applies the order of choice. Only the installed
 * folder is tested for existence.
 */
#include "app/runner/ContentLocator.h"

#include <cstdlib>
#include <filesystem>

// Set by the build: the source tree's content, and the installed content
// relative to the installed executable's folder.
#ifndef FPS_DEFAULT_CONTENT_DIR
#define FPS_DEFAULT_CONTENT_DIR "content"
#endif
#ifndef FPS_INSTALLED_CONTENT_DIR
#define FPS_INSTALLED_CONTENT_DIR "../share/fps/content"
#endif

namespace app {

namespace fs = std::filesystem;

std::string ContentLocator::Default() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the empty path makes Installed find nothing.
    return Find(ec ? std::string() : executable.string(), std::getenv("FPS_CONTENT_DIR"));
}

std::string ContentLocator::Find(const std::string& executable, const char* env) {
    // A variable set to the empty string counts as unset.
    if (env && *env) return env;
    if (std::string installed = Installed(executable); !installed.empty()) return installed;
    return FPS_DEFAULT_CONTENT_DIR;
}

std::string ContentLocator::Installed(const std::string& executable) {
    if (executable.empty()) return {};
    // With the default setting, "/usr/bin/fps" gives "/usr/share/fps/content".
    const fs::path dir = (fs::path(executable).parent_path() / FPS_INSTALLED_CONTENT_DIR).lexically_normal();
    std::error_code ec;
    return fs::is_directory(dir, ec) ? dir.string() : std::string();
}

} // namespace app
