#pragma once
// Static application services for behaviour code.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AppState.h"

namespace engine {

class Application {
public:
    static RuntimePlatform platform();
    static const std::string& identifier();
    static bool isMobilePlatform();
    // Opens a web address in the system browser; only well-formed http(s) addresses.
    static bool OpenURL(std::string_view url);
    static void Quit();
    static bool quitRequested();
    static bool logEnabled();
    static void SetLogEnabled(bool enabled);  // the engine's log output switch
};

class Screen {
public:
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
    static int width();
    static int height();
};

class QualitySettings {
public:
    static int GetQualityLevel();
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static const std::vector<std::string>& names();
    static int masterTextureLimit();
    static void SetMasterTextureLimit(int limit);
};

} // namespace engine
