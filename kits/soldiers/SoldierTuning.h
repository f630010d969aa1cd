#pragma once
// How a soldier sees, moves and shoots at one difficulty. Records are authored per
// difficulty name ("Easy", "Medium", "Hard") on the AIDirector; a soldier without a
// matching record uses its own copy.
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/TypeBuilder.h"

namespace kits {

struct SoldierTuning {
    std::string name = "Medium";
    float sightRange = 35.0f;        // metres; opponents farther away are not seen
    float fieldOfView = 140.0f;      // degrees, full width of the view cone
    float reactionTime = 0.6f;       // seconds from spotting a target to the first shot
    int burstLength = 3;             // shots per burst
    float shotInterval = 0.12f;      // seconds between shots of a burst
    float burstPause = 1.2f;         // seconds between bursts
    float spreadAngle = 4.0f;        // degrees off the aim line a shot may go
    float damage = 8.0f;             // per hit, before the hit zone multiplier
    float preferredRange = 14.0f;    // the soldier closes in to about this distance
    float moveSpeed = 3.5f;          // metres per second on the navigation mesh
    float coverSearchRadius = 9.0f;  // how far it looks for cover around itself
    float repositionTime = 7.0f;     // seconds in one spot before moving elsewhere
    float memoryTime = 4.0f;         // seconds a lost target is still hunted at its last seen spot

    // Choosing a target.
    int sightChecksPerThink = 8;     // rays cast at candidates per decision; the next one goes on from there
    float switchTargetFactor = 0.7f; // a seen target is left for one nearer than this times its distance
    // Closing in: farther than preferredRange times this, the soldier walks up to the target.
    float approachFactor = 1.25f;
    float approachFactorMoving = 1.6f;  // the same while on the way to cover or a new spot
    // Moving.
    float arriveSlack = 0.35f;       // metres beyond the agent's stopping distance that count as arrived
    float patrolSlack = 0.2f;        // a patrol point farther than arriveSlack plus this is walked to again
    float replanDistance = 0.75f;    // a destination moves this much before a new path
    float turnSpeed = 540.0f;        // degrees per second
    float faceMotionSpeed = 0.1f;    // without a target, faces where it walks when faster than this
    float movingSpreadFactor = 1.5f; // shots spread this much wider while moving
    // Cover.
    float noCoverRetryTime = 2.0f;   // seconds before searching again after finding no cover
    float bodyRadius = 0.4f;         // without a NavMeshAgent, the soldier's radius
    float coverClearance = 0.75f;    // half of it is kept, with the body radius, from the obstacle's face
    float coverLowHeight = 0.8f;     // the cover has to hide the body up to here
    float coverProbeHeight = 0.5f;   // above the feet, where the obstacle's far face is looked for
    float coverProbeMargin = 2.0f;   // the face is probed from this far beyond the search radius
    float coverMinThreatDistance = 0.5f;  // obstacles (flat) nearer the threat than this give no side
    float coverReachFactor = 1.5f;   // cover spots lie within coverSearchRadius times this
    float coverMeshSnap = 0.6f;      // how far a spot may be from the navigation mesh
    float coverMoveMin = 1.5f;       // a new spot when repositioning is at least this far from the old
    float coverRangeWeight = 0.5f;   // score per metre off the preferred range (per metre walked: 1)
    float blindCoverPenalty = 8.0f;  // score added for cover the eyes cannot see over
    float crowdedCoverDistance = 1.5f;  // mates (or their cover) this close to a spot crowd it
    float crowdedCoverPenalty = 6.0f;   // score added per crowding mate

    // First record with that name (exact, case-sensitive), or null.
    static const SoldierTuning* Find(const std::vector<SoldierTuning>& records, std::string_view name);
    // Empty when the values can be used; otherwise what is wrong ("burstLength must be at least 1").
    std::string Problem() const;

    static void Reflect(engine::TypeBuilder<SoldierTuning>& t) {
        t.Name("SoldierTuning")
            .Field("name", &SoldierTuning::name)
            .Field("sightRange", &SoldierTuning::sightRange)
            .Field("fieldOfView", &SoldierTuning::fieldOfView)
            .Field("reactionTime", &SoldierTuning::reactionTime)
            .Field("burstLength", &SoldierTuning::burstLength)
            .Field("shotInterval", &SoldierTuning::shotInterval)
            .Field("burstPause", &SoldierTuning::burstPause)
            .Field("spreadAngle", &SoldierTuning::spreadAngle)
            .Field("damage", &SoldierTuning::damage)
            .Field("preferredRange", &SoldierTuning::preferredRange)
            .Field("moveSpeed", &SoldierTuning::moveSpeed)
            .Field("coverSearchRadius", &SoldierTuning::coverSearchRadius)
            .Field("repositionTime", &SoldierTuning::repositionTime)
            .Field("memoryTime", &SoldierTuning::memoryTime)
            .Field("sightChecksPerThink", &SoldierTuning::sightChecksPerThink)
            .Field("switchTargetFactor", &SoldierTuning::switchTargetFactor)
            .Field("approachFactor", &SoldierTuning::approachFactor)
            .Field("approachFactorMoving", &SoldierTuning::approachFactorMoving)
            .Field("arriveSlack", &SoldierTuning::arriveSlack)
            .Field("patrolSlack", &SoldierTuning::patrolSlack)
            .Field("replanDistance", &SoldierTuning::replanDistance)
            .Field("turnSpeed", &SoldierTuning::turnSpeed)
            .Field("faceMotionSpeed", &SoldierTuning::faceMotionSpeed)
            .Field("movingSpreadFactor", &SoldierTuning::movingSpreadFactor)
            .Field("noCoverRetryTime", &SoldierTuning::noCoverRetryTime)
            .Field("bodyRadius", &SoldierTuning::bodyRadius)
            .Field("coverClearance", &SoldierTuning::coverClearance)
            .Field("coverLowHeight", &SoldierTuning::coverLowHeight)
            .Field("coverProbeHeight", &SoldierTuning::coverProbeHeight)
            .Field("coverProbeMargin", &SoldierTuning::coverProbeMargin)
            .Field("coverMinThreatDistance", &SoldierTuning::coverMinThreatDistance)
            .Field("coverReachFactor", &SoldierTuning::coverReachFactor)
            .Field("coverMeshSnap", &SoldierTuning::coverMeshSnap)
            .Field("coverMoveMin", &SoldierTuning::coverMoveMin)
            .Field("coverRangeWeight", &SoldierTuning::coverRangeWeight)
            .Field("blindCoverPenalty", &SoldierTuning::blindCoverPenalty)
            .Field("crowdedCoverDistance", &SoldierTuning::crowdedCoverDistance)
            .Field("crowdedCoverPenalty", &SoldierTuning::crowdedCoverPenalty);
    }
};

} // namespace kits
