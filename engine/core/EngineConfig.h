#pragma once
#include <cstdint>
#include <string>

namespace engine {

struct EngineConfig {
    bool headless = true;
    std::string contentDir;  // empty: no content files
    std::string prefsPath;   // empty: a store in memory that is never saved
    std::string tracePath;   // empty: no trace
    std::string dataDir;     // analytics and other local files; empty: next to the prefs
    uint64_t seed = 0;
    int screenWidth = 1280;
    int screenHeight = 720;
};

} // namespace engine
