#pragma once
// A computer soldier: walks the navigation mesh with a NavMeshAgent on its object,
// looks for the nearest opponent it can see (within sight range and its field of
// view, by a ray from its eyes to the target's chest), closes in to its preferred
// range, takes cover behind a nearby obstacle on the far side from the target, fires
// bursts at it, and moves to another spot after a while. With nobody in view it
// keeps its post, walks its patrol points, or (`hunt`, for deathmatches) heads for
// the nearest opponent; a squad follower (SquadFollower on the same object) keeps
// its place in its captain's formation instead. Opponents are the other teams' soldiers in the scene's
// NPCRegistry and, for every team but the player's (0), the object tagged "Player".
// Shots are rays (SoldierShot) that carry this soldier's `killerName`. SoldierHealth
// on the same object calls back on hits and on death.
//
// How it sees and shoots comes from a SoldierTuning: the AIDirector's record named
// `tuningName` (or the director's difficulty when empty), else `tuning`.
//
// Decisions stay cheap in a crowd: opponents are looked up in the registry's grid
// around the soldier, only those in sight range are ordered, and a decision casts
// at most `sightChecksPerThink` rays, the next one going on where it stopped.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/components/Physics.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/combat/DamageInfo.h"
#include "kits/soldiers/BurstFire.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierTuning.h"

namespace engine {
class AudioClip;
class Collider;
class GameObject;
class NavMeshAgent;
} // namespace engine

namespace kits {

class AIDirector;

enum class SoldierState { Idle = 0, Patrol = 1, Approach = 2, TakeCover = 3, Attack = 4, Reposition = 5, Dead = 6 };

class AISoldier : public engine::Component {
public:
    static constexpr int kPlayerTeam = 0;

    int team = 1;                    // 0: the player's side, 1: enemies
    bool isSpecialEnemy = false;     // reported with the death (marked targets of a level)
    std::string killerName;          // written on this soldier's bullets (deathmatch names)
    std::string tuningName;          // record of the AIDirector to use; empty: its difficulty
    SoldierTuning tuning;            // used when the director has no such record
    float eyeHeight = 1.6f;          // above the object's origin (the feet)
    float chestHeight = 1.2f;        // where other soldiers aim at this one
    glm::vec3 playerAimOffset{0.0f, 0.2f, 0.0f};  // aim point on the player, from its origin
    std::vector<engine::Handle<engine::GameObject>> patrolPoints;  // walked in order, looping
    float patrolWait = 2.0f;         // seconds at each patrol point
    bool hunt = false;               // with nobody in view, walk towards the nearest opponent
    float thinkInterval = 0.2f;      // seconds between decisions (firing is timed every frame)
    float shotRangeFactor = 1.5f;    // shots reach this times the sight range
    const engine::AudioClip* shotSound = nullptr;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    SoldierState state() const { return state_; }
    engine::GameObject* target() const { return target_.get(); }
    bool targetInView() const { return targetVisible_; }
    // The tuning in force now (director record or own).
    const SoldierTuning& activeTuning() const;
    int shotsFired() const { return shotsFired_; }
    bool hasCover() const { return hasCover_; }
    glm::vec3 coverPoint() const { return coverPoint_; }

    glm::vec3 EyePosition() const;
    // Where shots at `target` aim: a soldier's chest, the player's aim offset, else its origin.
    glm::vec3 AimPointOf(const engine::GameObject& target) const;
    // Whether a ray from the eyes reaches the target's aim point before anything else.
    bool HasLineOfSight(const engine::GameObject& target) const;
    // Sight range, field of view and line of sight together.
    bool CanSee(const engine::GameObject& target) const;
    // Alive opponents that could be targeted, nearest first.
    void Opponents(std::vector<engine::GameObject*>& out) const;

    // Forgets the current target and stops attacking it.
    void DropTarget();
    // Makes `target` the one to attack now (the game, scripted scenes, tests).
    void Engage(engine::GameObject* target);

    // Team of the soldier or player an object belongs to; -1 for anything else.
    static int TeamOf(const engine::GameObject& object);
    // The soldier owning an object (the object or one above it), or null.
    static AISoldier* Owning(const engine::GameObject& object);
    // The body an object is part of: its soldier's object, else the object tagged
    // "Player" at or above it, else its root. Soldiers sharing a parent (a level or
    // an arena) are separate bodies, and so is everything else under that parent.
    static const engine::GameObject& BodyOf(const engine::GameObject& object);

    // From SoldierHealth.
    void OnDamaged(const DamageInfo& damage);
    void OnDied();
    void OnRevived();

    static void Reflect(engine::TypeBuilder<AISoldier>& t);

private:
    void Think();
    void ChooseTarget(const SoldierTuning& t);
    void Decide(const SoldierTuning& t);
    void Patrol();
    // Walks to (or holds) a squad follower's place in the formation.
    void KeepFormation(const glm::vec3& slot, float catchUpFactor);
    static constexpr float kFormationCatchUpDistance = 1.0f;  // metres from the place
    void Fire(const SoldierTuning& t, int shots);
    void FaceTowards(const glm::vec3& point, float turnSpeed, float dt);
    // Range and field of view, without the ray.
    bool InSightCone(const engine::GameObject& target, const SoldierTuning& t) const;
    struct Candidate {
        float distance;  // from this soldier's feet to the candidate's origin
        uint32_t order;  // as found: registry order, the player last
        engine::GameObject* object;
        static bool Nearer(const Candidate& a, const Candidate& b) {
            return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
        }
    };
    // Opponents between from and range (unordered) into out; returns the nearest of all.
    engine::GameObject* GatherOpponents(float range, float from, std::vector<Candidate>& out) const;
    bool TargetAlive() const;
    void SetState(SoldierState s);

    // Navigation.
    engine::NavMeshAgent* Agent() const;
    void MoveTo(const glm::vec3& point, const SoldierTuning& t);
    void Stop();
    bool Arrived(const SoldierTuning& t) const;
    bool FindCover(const SoldierTuning& t, const glm::vec3& threat, bool avoidCurrent, glm::vec3& out) const;
    bool Reachable(const glm::vec3& point, float snap, glm::vec3& onMesh) const;

    NPCRegistry& Registry();

    SoldierState state_ = SoldierState::Idle;
    engine::Handle<engine::GameObject> target_;
    engine::Handle<NPCRegistry> registry_;
    engine::Handle<AIDirector> director_;
    bool targetVisible_ = false;
    glm::vec3 lastKnown_{0.0f};
    double lastSeen_ = -1e9;
    double nextThink_ = 0.0;
    double spotSince_ = 0.0;      // when the soldier settled where it stands
    double noCoverUntil_ = 0.0;   // no cover search before this time
    bool hasCover_ = false;
    glm::vec3 coverPoint_{0.0f};
    glm::vec3 destination_{0.0f};
    bool moving_ = false;
    int patrolIndex_ = 0;
    double patrolWaitUntil_ = 0.0;
    int shotsFired_ = 0;
    bool dead_ = false;
    BurstFire burst_;
    mutable std::vector<Candidate> candidateScratch_;
    engine::GameObject* nearestOpponent_ = nullptr;  // of the last decision, in range or not
    float sightResumeDistance_ = 0.0f;               // where the next decision's candidates start
    mutable std::vector<NPCRegistry::Near> nearbyScratch_;
    mutable std::vector<engine::RaycastHit> sightHits_;  // line-of-sight rays, kept between decisions
    // Cover searches and path checks, kept between decisions; room for a busy
    // fight is reserved when the soldier starts.
    static constexpr size_t kScratchReserve = 64;
    mutable std::vector<engine::Collider*> coverScratch_;
    mutable std::vector<AISoldier*> matesScratch_;
    mutable std::vector<glm::vec3> cornerScratch_;
};

} // namespace kits
