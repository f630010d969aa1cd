/*
 * Turns one skill number into the autopilot's reaction, aim, turning, fire and equipment settings,
 * by formulas over skill and its shortfall from 1.
 */
#include "game/autopilot/AutopilotTuning.h"

#include <algorithm>
#include <cmath>

namespace game {

AutopilotTuning AutopilotTuning::ForSkill(float skill) {
    // NaN or infinity plays as the weakest, skill 0.
    const float s = std::isfinite(skill) ? std::clamp(skill, 0.0f, 1.0f) : 0.0f;
    const float off = 1.0f - s;
    AutopilotTuning t;
    // Squared: the weak end is much worse than the middle, the top little better.
    t.reactionTime = 0.18f + 2.3f * off * off;
    // Skill 0.75: 0.25 + 10 * 0.03125 = 0.5625 degrees.
    t.aimError = 0.25f + 10.0f * std::pow(off, 2.5f);
    t.settleTime = 0.5f + 3.0f * off;
    t.turnRate = 60.0f + 340.0f * s;
    t.fireCone = 0.5f + 2.0f * off;
    t.burstTime = 0.4f + 1.0f * s;
    t.burstRest = 0.05f + 0.2f * off;
    t.headshotRange = 16.0f * s * s;
    t.hearRange = 8.0f + 12.0f * s;
    t.closeInRange = 60.0f;
    t.patience = 1.0f + 4.0f * s;
    t.takesCover = s >= 0.3f;
    t.grenades = s >= 0.3f;
    t.zooms = s >= 0.3f;
    return t;
}

} // namespace game
