#pragma once
// Application services: log switch, screen sleep, quit request, platform and
// package identifier, quality presets and texture limit.
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer };

struct AppState {
    bool logEnabled = true;
    int sleepTimeout = -2;  // SleepTimeout::SystemSetting
    bool quitRequested = false;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string identifier = "com.example.fps";
    std::vector<std::string> qualityNames{"Low", "Medium", "High"};
    int qualityLevel = 2;
    int masterTextureLimit = 0;
};

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
} // namespace SleepTimeout

} // namespace engine
