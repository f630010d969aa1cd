/*
 * Looks up tuning records by name and checks their values. The check stops at the first problem
 * and returns it as a sentence, with an empty string meaning none was found.
 */
#include "kits/soldiers/SoldierTuning.h"

namespace kits {

const SoldierTuning* SoldierTuning::Find(const std::vector<SoldierTuning>& records, std::string_view name) {
    // The result points into the caller's vector, so it is valid only until that vector is changed
    // or destroyed. With duplicate names the later records are never reached.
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
    // Holds every float of the record, and its order decides which of several problems is
    // reported. A float added to the struct needs a row here to be checked.
    const Check checks[] = {
        {"sightRange", sightRange, 0.0f},         {"fieldOfView", fieldOfView, 0.0f},
        {"reactionTime", reactionTime, 0.0f},     {"shotInterval", shotInterval, 0.0f},
        {"burstPause", burstPause, 0.0f},         {"spreadAngle", spreadAngle, 0.0f},
        {"damage", damage, 0.0f},                 {"preferredRange", preferredRange, 0.0f},
        {"moveSpeed", moveSpeed, 0.0f},           {"coverSearchRadius", coverSearchRadius, 0.0f},
        {"repositionTime", repositionTime, 0.0f}, {"memoryTime", memoryTime, 0.0f},
        {"switchTargetFactor", switchTargetFactor, 0.0f},
        {"approachFactor", approachFactor, 0.0f},
        {"approachFactorMoving", approachFactorMoving, 0.0f},
        {"arriveSlack", arriveSlack, 0.0f},
        {"patrolSlack", patrolSlack, 0.0f},
        {"replanDistance", replanDistance, 0.0f},
        {"turnSpeed", turnSpeed, 0.0f},
        {"faceMotionSpeed", faceMotionSpeed, 0.0f},
        {"movingSpreadFactor", movingSpreadFactor, 0.0f},
        {"noCoverRetryTime", noCoverRetryTime, 0.0f},
        {"bodyRadius", bodyRadius, 0.0f},
        {"coverClearance", coverClearance, 0.0f},
        {"coverLowHeight", coverLowHeight, 0.0f},
        {"coverProbeHeight", coverProbeHeight, 0.0f},
        {"coverProbeMargin", coverProbeMargin, 0.0f},
        {"coverMinThreatDistance", coverMinThreatDistance, 0.0f},
        {"coverReachFactor", coverReachFactor, 0.0f},
        {"coverMeshSnap", coverMeshSnap, 0.0f},
        {"coverMoveMin", coverMoveMin, 0.0f},
        {"coverRangeWeight", coverRangeWeight, 0.0f},
        {"blindCoverPenalty", blindCoverPenalty, 0.0f},
        {"crowdedCoverDistance", crowdedCoverDistance, 0.0f},
        {"crowdedCoverPenalty", crowdedCoverPenalty, 0.0f},
    };
    // The negated comparison lets 0 pass but catches NaN, which gets the same message. A
    // burstPause of -1 gives "burstPause must not be negative".
    for (const Check& c : checks)
        if (!(c.value >= c.min)) return std::string(c.field) + " must not be negative";
    // The upper limits can use plain comparisons, since NaN was already turned away above. A full
    // circle of 360 is allowed, while a spread of exactly 90 is not.
    if (fieldOfView > 360.0f) return "fieldOfView must be at most 360 degrees";
    if (spreadAngle >= 90.0f) return "spreadAngle must be below 90 degrees";
    // The two integer counts have a minimum of 1, so they are tested apart from the table.
    if (burstLength < 1) return "burstLength must be at least 1";
    if (sightChecksPerThink < 1) return "sightChecksPerThink must be at least 1";
    return {};
}

} // namespace kits
