/*
 * Static facade over the current engine's services: getters read the shared AppState or
 * EngineConfig, and setters change AppState and then write a trace event. Nothing is cached here,
 * so each call needs a current engine and sees the latest state.
 */
#include "engine/app/Application.h"

#include <nlohmann/json.hpp>

#include "engine/app/UrlOpener.h"
#include "engine/core/AppState.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {
AppState& App() { return Engine::Current().Service<AppState>(); }
Trace& Log() { return Engine::Current().Service<Trace>(); }
} // namespace

RuntimePlatform Application::platform() { return App().platform; }
const std::string& Application::identifier() { return App().identifier; }
bool Application::isMobilePlatform() {
    RuntimePlatform p = App().platform;
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
bool Application::OpenURL(std::string_view url) { return Engine::Current().Service<UrlOpener>().Open(url); }
void Application::Quit() {
    // Only raises a flag and records it; the call returns and the caller carries on running.
    App().quitRequested = true;
    Log().Event("quit");
}
bool Application::quitRequested() { return App().quitRequested; }
bool Application::logEnabled() { return App().logEnabled; }
void Application::SetLogEnabled(bool enabled) {
    // An unchanged value returns early, so the trace holds real switches only. The event goes
    // straight to the trace, which is why switching the log off is recorded too.
    if (App().logEnabled == enabled) return;
    App().logEnabled = enabled;
    Log().Event("log_output", {{"enabled", enabled}});
}

int Screen::sleepTimeout() { return App().sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) {
    if (App().sleepTimeout == timeout) return;
    App().sleepTimeout = timeout;
    Log().Event("sleep_timeout", {{"value", timeout}});
}
int Screen::width() { return Engine::Current().Service<EngineConfig>().screenWidth; }
int Screen::height() { return Engine::Current().Service<EngineConfig>().screenHeight; }

int QualitySettings::GetQualityLevel() { return App().qualityLevel; }
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    const auto& names = App().qualityNames;
    // With no quality names there is no valid index to clamp to, so the level stays as it is.
    if (names.empty()) return;
    if (index < 0) index = 0;
    // With three names, 7 becomes 2 and -1 becomes 0. The trace gets the clamped index, even when
    // the level did not change.
    if (index >= static_cast<int>(names.size())) index = static_cast<int>(names.size()) - 1;
    App().qualityLevel = index;
    Log().Event("quality_level", {{"value", index}, {"expensive", applyExpensiveChanges}});
}
const std::vector<std::string>& QualitySettings::names() { return App().qualityNames; }
int QualitySettings::masterTextureLimit() { return App().masterTextureLimit; }
void QualitySettings::SetMasterTextureLimit(int limit) {
    // Negative limits are stored as 0, and the event reports the stored value, not the argument.
    App().masterTextureLimit = limit < 0 ? 0 : limit;
    Log().Event("texture_limit", {{"value", App().masterTextureLimit}});
}

} // namespace engine
