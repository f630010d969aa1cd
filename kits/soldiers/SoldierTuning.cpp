#include "kits/soldiers/SoldierTuning.h"

namespace kits {

const SoldierTuning* SoldierTuning::Find(const std::vector<SoldierTuning>& records, std::string_view name) {
    for (const SoldierTuning& t : records)
        if (t.name == name) return &t;
    return nullptr;
}

std::string SoldierTuning::Problem() const {
    struct Check {
        const char* field;
        float value;
        float min;
    };
    const Check checks[] = {
        {"sightRange", sightRange, 0.0f},         {"fieldOfView", fieldOfView, 0.0f},
        {"reactionTime", reactionTime, 0.0f},     {"shotInterval", shotInterval, 0.0f},
        {"burstPause", burstPause, 0.0f},         {"spreadAngle", spreadAngle, 0.0f},
        {"damage", damage, 0.0f},                 {"preferredRange", preferredRange, 0.0f},
        {"moveSpeed", moveSpeed, 0.0f},           {"coverSearchRadius", coverSearchRadius, 0.0f},
        {"repositionTime", repositionTime, 0.0f}, {"memoryTime", memoryTime, 0.0f},
    };
    for (const Check& c : checks)
        if (!(c.value >= c.min)) return std::string(c.field) + " must not be negative";
    if (fieldOfView > 360.0f) return "fieldOfView must be at most 360 degrees";
    if (spreadAngle >= 90.0f) return "spreadAngle must be below 90 degrees";
    if (burstLength < 1) return "burstLength must be at least 1";
    return {};
}

} // namespace kits
