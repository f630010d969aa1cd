#include "game/autopilot/AutoplayDriver.h"

#include <array>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace game {

namespace {

constexpr std::array<AutoplayLevel, 18> kLevels = {{
    {"Level_1", "Mission_1", 0, ""},   {"Level_2", "Mission_1", 1, ""},   {"Level_3", "Mission_1", 2, ""},
    {"Level_4", "Mission_1", 3, ""},   {"Level_5", "Mission_1", 4, ""},   {"Level_6", "Mission_1", 5, ""},
    {"Level_7", "Mission_1", 6, ""},   {"Level_8", "Mission_1", 7, ""},   {"Level_9", "Mission_1", 8, ""},
    {"Level_10", "Mission_1", 9, ""},  {"Level_11", "Mission_1", 10, ""}, {"Level_12", "Mission_1", 11, ""},
    {"Bonus_1", "Bonus Mission", 0, ""}, {"Bonus_2", "Bonus Mission", 1, ""}, {"Bonus_3", "Bonus Mission", 2, ""},
    {"Easy_TDM", "Mission_2", 0, "Easy"}, {"Medium_TDM", "Mission_2", 0, "Medium"}, {"Hard_TDM", "Mission_2", 0, "Hard"},
}};

const char* PhaseName(AutoplayDriver::Phase phase) {
    switch (phase) {
        case AutoplayDriver::Phase::Consent: return "Consent";
        case AutoplayDriver::Phase::Menu: return "Menu";
        case AutoplayDriver::Phase::Loading: return "Loading";
        case AutoplayDriver::Phase::Objective: return "Objective";
        case AutoplayDriver::Phase::Playing: return "Playing";
        case AutoplayDriver::Phase::Result: return "Result";
        case AutoplayDriver::Phase::Done: return "Done";
    }
    return "";
}

} // namespace

const AutoplayLevel* AutoplayDriver::Resolve(const std::string& name) {
    for (const AutoplayLevel& l : kLevels)
        if (name == l.name) return &l;
    return nullptr;
}

std::string AutoplayDriver::LevelNamesText() {
    return "Level_1..Level_12, Bonus_1..Bonus_3, Easy_TDM, Medium_TDM, Hard_TDM";
}

AutoplayDriver* AutoplayDriver::Create(const AutoplaySettings& settings) {
    engine::GameObject* object = engine::GameObject::Create("AutoplayDriver");
    engine::DontDestroyOnLoad(object);
    AutoplayDriver* driver = object->AddComponent<AutoplayDriver>();
    driver->settings_ = settings;
    if (settings.skill) driver->skill = *settings.skill;
    return driver;
}

void AutoplayDriver::SetPhase(Phase phase) {
    phase_ = phase;
    phaseName = PhaseName(phase);
}

void AutoplayDriver::Update() {}

void AutoplayDriver::OnDestroy() {
    if (report_) std::fclose(report_);
    report_ = nullptr;
}

void AutoplayDriver::Reflect(engine::TypeBuilder<AutoplayDriver>& t) {
    t.Field("phaseName", &AutoplayDriver::phaseName)
        .Field("levelIndex", &AutoplayDriver::levelIndex)
        .Field("levelName", &AutoplayDriver::levelName)
        .Field("skill", &AutoplayDriver::skill)
        .Field("levelTime", &AutoplayDriver::levelTime)
        .Field("levelFrames", &AutoplayDriver::levelFrames)
        .Field("deaths", &AutoplayDriver::deaths)
        .Field("kills", &AutoplayDriver::kills)
        .Field("levelsPlayed", &AutoplayDriver::levelsPlayed)
        .Field("wins", &AutoplayDriver::wins)
        .Field("losses", &AutoplayDriver::losses)
        .Field("timeouts", &AutoplayDriver::timeouts)
        .Field("awardedCash", &AutoplayDriver::awardedCash)
        .Field("awardedXp", &AutoplayDriver::awardedXp)
        .Field("awardedUnlocks", &AutoplayDriver::awardedUnlocks)
        .Field("leakedObjects", &AutoplayDriver::leakedObjects)
        .Field("storeOk", &AutoplayDriver::storeOk)
        .Field("faults", &AutoplayDriver::faults);
}

} // namespace game
