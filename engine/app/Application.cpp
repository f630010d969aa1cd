#include "engine/app/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace engine {

namespace {
Services& S() { return Engine::Current().services(); }
} // namespace

RuntimePlatform Application::platform() { return S().app.platform; }
const std::string& Application::identifier() { return S().app.identifier; }
bool Application::isMobilePlatform() {
    RuntimePlatform p = S().app.platform;
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
bool Application::OpenURL(std::string_view url) { return S().urls.Open(url); }
void Application::Quit() {
    S().app.quitRequested = true;
    S().trace.Event("quit");
}
bool Application::quitRequested() { return S().app.quitRequested; }
bool Application::logEnabled() { return S().app.logEnabled; }
void Application::SetLogEnabled(bool enabled) {
    if (S().app.logEnabled == enabled) return;
    S().app.logEnabled = enabled;
    S().trace.Event("log_output", {{"enabled", enabled}});
}

int Screen::sleepTimeout() { return S().app.sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) {
    if (S().app.sleepTimeout == timeout) return;
    S().app.sleepTimeout = timeout;
    S().trace.Event("sleep_timeout", {{"value", timeout}});
}
int Screen::width() { return S().config.screenWidth; }
int Screen::height() { return S().config.screenHeight; }

int QualitySettings::GetQualityLevel() { return S().app.qualityLevel; }
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    const auto& names = S().app.qualityNames;
    if (names.empty()) return;
    if (index < 0) index = 0;
    if (index >= static_cast<int>(names.size())) index = static_cast<int>(names.size()) - 1;
    S().app.qualityLevel = index;
    S().trace.Event("quality_level", {{"value", index}, {"expensive", applyExpensiveChanges}});
}
const std::vector<std::string>& QualitySettings::names() { return S().app.qualityNames; }
int QualitySettings::masterTextureLimit() { return S().app.masterTextureLimit; }
void QualitySettings::SetMasterTextureLimit(int limit) {
    S().app.masterTextureLimit = limit < 0 ? 0 : limit;
    S().trace.Event("texture_limit", {{"value", S().app.masterTextureLimit}});
}

} // namespace engine
