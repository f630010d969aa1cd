/*
 * Runs one soldier: it looks for opponents, settles on a target, moves between patrol, approach,
 * cover and attack, and turns and shoots. Update calls Think once per thinkInterval, while turning
 * and burst timing go on each frame with the target Think left behind. Within Think, ChooseTarget
 * updates the target, its visibility and its last known place, and Decide turns these into a state
 * and a destination. The scratch vectors are working memory shared by several methods, so their
 * contents last only until the next call that fills them. Death disables the component, and
 * reviving enters it in the registry again through OnEnable.
 */
#include "kits/soldiers/AISoldier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavigationWorld.h"
#include "engine/physics/components/CharacterController.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Physics.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "kits/combat/HitZone.h"
#include "kits/soldiers/AIDirector.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierHealth.h"
#include "kits/soldiers/SoldierShot.h"
#include "kits/soldiers/SquadFollower.h"

namespace kits {

namespace {

glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

// Height is ignored, so (0, 0, 0) and (3, 5, 4) are 5 apart.
float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a - b)); }

// The object a hit on `object` counts against: its soldier, else its player-tagged
// ancestor, else the object itself.
engine::GameObject* CombatantOf(engine::GameObject& object) {
    if (AISoldier* s = AISoldier::Owning(object)) return &s->gameObject();
    for (engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag("Player")) return &t->gameObject();
    return &object;
}

} // namespace

// --- Identity -------------------------------------------------------------------------

AISoldier* AISoldier::Owning(const engine::GameObject& object) {
    // Climbs from the object itself towards the root, so a hit on a child collider finds the
    // nearest soldier above it.
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (AISoldier* s = t->gameObject().GetComponent<AISoldier>()) return s;
    return nullptr;
}

const engine::GameObject& AISoldier::BodyOf(const engine::GameObject& object) {
    if (const AISoldier* s = Owning(object)) return s->gameObject();
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag("Player")) return t->gameObject();
    // With no soldier or player above it, the whole hierarchy under the root counts as one body.
    // HasLineOfSight relies on this to accept a hit on another part of the target.
    return object.transform().root()->gameObject();
}

int AISoldier::TeamOf(const engine::GameObject& object) {
    if (const AISoldier* s = Owning(object)) return s->team;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag("Player")) return kPlayerTeam;
    // Means no team at all; OnDamaged ignores attackers with a negative team.
    return -1;
}

// --- Lifecycle ------------------------------------------------------------------------

void AISoldier::Awake() {
    // A negative team would be mistaken for the "no team" answer of TeamOf.
    if (team < 0) {
        engine::Debug::LogWarning("AISoldier \"" + gameObject().name() + "\": team " + std::to_string(team) +
                                  " is not a team; 1 (enemies) is used");
        team = 1;
    }
    if (const std::string problem = tuning.Problem(); !problem.empty()) {
        engine::Debug::LogError("AISoldier \"" + gameObject().name() + "\": tuning \"" + tuning.name +
                                "\": " + problem + "; the built-in values are used");
        // Copied first because the assignment below overwrites the whole record, its name
        // included.
        const std::string name = tuning.name;
        tuning = SoldierTuning{};
        tuning.name = name;
    }
    // Written as a negation so that NaN is replaced as well as zero and negative values.
    if (!(thinkInterval > 0.0f)) thinkInterval = 0.2f;
    // FaceTowards sets the rotation, so the agent must not turn the same transform.
    if (engine::NavMeshAgent* agent = Agent()) agent->SetUpdateRotation(false);
}

void AISoldier::OnEnable() {
    // A dead soldier that gets enabled stays out of the registry. OnRevived therefore clears dead_
    // before it enables the component.
    if (dead_) return;
    Registry().Add(*this);
}

void AISoldier::Start() {
    // Spread the soldiers' decisions over the interval so they do not all think at once.
    nextThink_ = engine::Time::time() + engine::Random::Range(0.0f, thinkInterval);
    // Room for a busy fight up front, so the first decisions in it do not allocate.
    coverScratch_.reserve(kScratchReserve);
    matesScratch_.reserve(kScratchReserve);
    nearbyScratch_.reserve(kScratchReserve);
    sightHits_.reserve(kScratchReserve);
    if (!Agent())
        engine::Debug::LogWarning("AISoldier \"" + gameObject().name() + "\" has no NavMeshAgent; it will not move");
}

void AISoldier::OnDisable() {
    // Uses the stored handle instead of Registry(), so a soldier that is leaving does not get
    // bound to another registry.
    if (NPCRegistry* r = registry_.get()) r->Remove(*this);
    Stop();
}

NPCRegistry& AISoldier::Registry() {
    // A registry that is being destroyed counts as missing, and the scene's registry is fetched in
    // its place.
    if (NPCRegistry* r = registry_.get(); r && !r->IsDestroying()) return *r;
    NPCRegistry& r = NPCRegistry::ForScene();
    registry_ = &r;
    return r;
}

engine::NavMeshAgent* AISoldier::Agent() const { return GetComponent<engine::NavMeshAgent>(); }

const SoldierTuning& AISoldier::activeTuning() const {
    // The director's record wins over the soldier's own. Callers get a reference, not a copy, and
    // it may point into the director's records, so Update fetches it again after Think.
    if (AIDirector* d = director_.get())
        if (const SoldierTuning* t = d->FindTuning(tuningName)) return *t;
    return tuning;
}

// --- Senses ---------------------------------------------------------------------------

glm::vec3 AISoldier::EyePosition() const { return transform().position() + glm::vec3(0.0f, eyeHeight, 0.0f); }

glm::vec3 AISoldier::AimPointOf(const engine::GameObject& target) const {
    if (const AISoldier* s = target.GetComponent<AISoldier>())
        return target.transform().position() + glm::vec3(0.0f, s->chestHeight, 0.0f);
    return target.transform().position() + playerAimOffset;
}

bool AISoldier::HasLineOfSight(const engine::GameObject& target) const {
    const glm::vec3 from = EyePosition();
    const glm::vec3 to = AimPointOf(target);
    const glm::vec3 d = to - from;
    const float dist = glm::length(d);
    // Eye and aim point practically coincide, so there is no direction to cast along and the
    // division below must not run.
    if (dist < 1e-3f) return true;
    const engine::GameObject& self = gameObject();
    const engine::GameObject& other = BodyOf(target);
    std::vector<engine::RaycastHit>& hits = sightHits_;
    engine::Physics::RaycastAll(from, d / dist, dist, engine::Physics::DefaultRaycastLayers, false, hits);
    for (const engine::RaycastHit& h : hits) {
        if (!h.collider) continue;
        const engine::GameObject& obj = h.gameObject();
        // The ray starts inside this soldier's own body, so its own parts are passed over. The
        // first remaining hit decides, which means the loop counts on hits being ordered from the
        // eye outwards.
        if (obj.transform().IsChildOf(self.transform())) continue;
        return obj.transform().IsChildOf(other.transform());
    }
    // Nothing was hit on the way, so the target counts as seen even if it has no collider of its
    // own.
    return true;
}

bool AISoldier::CanSee(const engine::GameObject& target) const {
    // The cone test is plain arithmetic and comes first, which saves the ray for targets that are
    // out of range or behind.
    return InSightCone(target, activeTuning()) && HasLineOfSight(target);
}

bool AISoldier::InSightCone(const engine::GameObject& target, const SoldierTuning& t) const {
    const glm::vec3 eye = EyePosition();
    const glm::vec3 to = AimPointOf(target) - eye;
    const float dist = glm::length(to);
    if (dist > t.sightRange) return false;
    // A field of view of 360 or more skips the angle test, and so does a target at the eye itself.
    if (t.fieldOfView < 360.0f && dist > 1e-3f) {
        const glm::vec3 flat = Flat(to);
        const float flatLen = glm::length(flat);
        // A target straight above or below has no horizontal direction to compare, so it passes.
        if (flatLen > 1e-3f) {
            // Comparing cosines avoids an arc cosine: with a field of view of 120 the limit is cos
            // 60 = 0.5, so a target 50 degrees off (0.64) passes and one 70 degrees off (0.34)
            // does not.
            const float cosHalf = std::cos(glm::radians(t.fieldOfView * 0.5f));
            if (glm::dot(glm::normalize(Flat(transform().forward())), flat / flatLen) < cosHalf) return false;
        }
    }
    return true;
}

void AISoldier::Opponents(std::vector<engine::GameObject*>& out) const {
    // An infinite range makes the gathering finish in a single pass with no distance limit.
    GatherOpponents(std::numeric_limits<float>::infinity(), 0.0f, candidateScratch_);
    std::sort(candidateScratch_.begin(), candidateScratch_.end(), Candidate::Nearer);
    out.clear();
    for (const Candidate& c : candidateScratch_) out.push_back(c.object);
}

// Fills `out` with opponents whose distance lies between `from` and `range`, both included, but
// returns the nearest opponent whatever those limits are. The result is null when there is none.
engine::GameObject* AISoldier::GatherOpponents(float range, float from, std::vector<Candidate>& out) const {
    out.clear();
    const glm::vec3 me = transform().position();
    engine::GameObject* nearest = nullptr;
    Candidate best{0.0f, 0, nullptr};
    const auto consider = [&](engine::GameObject* o, uint32_t order) {
        const Candidate c{glm::length(o->transform().position() - me), order, o};
        if (!nearest || Candidate::Nearer(c, best)) {
            nearest = o;
            best = c;
        }
        if (c.distance >= from && c.distance <= range) out.push_back(c);
    };
    // Soldiers from the registry's neighbourhood of this one: the sight range first,
    // wider only while nobody is found (for the nearest, which hunters head for).
    if (NPCRegistry* r = registry_.get()) {
        // Each round searches four times as far: 40, then 160, then 640. A nearest soldier found
        // beyond the reach is not accepted yet, because a closer one could still lie outside the
        // area searched.
        for (float reach = std::max(range, NPCRegistry::kGridCell);; reach *= 4.0f) {
            nearbyScratch_.clear();
            const bool all = r->Around(team, false, me, reach, nearbyScratch_);
            for (const NPCRegistry::Near& n : nearbyScratch_) {
                AISoldier* s = n.soldier;
                if (s == this || s->dead_ || !s->isActiveAndEnabled()) continue;
                consider(&s->gameObject(), n.order);
            }
            if (all || (nearest && best.distance <= reach) || !std::isfinite(reach)) break;
            // The wider round meets the same soldiers again, so keeping the earlier ones would
            // list them twice.
            out.clear();
            nearest = nullptr;
        }
    }
    // The player is found by tag, not through the registry, and is considered only with a living
    // damage receiver. Soldiers on the player's team skip this.
    if (team != kPlayerTeam)
        if (engine::GameObject* player = engine::GameObject::FindWithTag("Player"))
            if (DamageReceiver* r = FindDamageReceiver(*player); r && !r->IsDead())
                consider(player, std::numeric_limits<uint32_t>::max());
    return nearest;
}

bool AISoldier::TargetAlive() const {
    engine::GameObject* t = target_.get();
    if (!t || t->IsDestroying() || !t->activeInHierarchy()) return false;
    if (const AISoldier* s = t->GetComponent<AISoldier>()) return !s->dead_;
    if (DamageReceiver* r = FindDamageReceiver(*t)) return !r->IsDead();
    // An object that is neither a soldier nor has a damage receiver counts as alive while it is
    // active.
    return true;
}

// --- Targets --------------------------------------------------------------------------

void AISoldier::DropTarget() {
    target_.reset();
    targetVisible_ = false;
    // A burst begun on the old target must not carry over to the next one.
    burst_.Reset();
}

void AISoldier::Engage(engine::GameObject* target) {
    if (!target || target == &gameObject()) {
        DropTarget();
        return;
    }
    // Engaging the same target again leaves its running burst alone.
    if (target_.get() != target) burst_.Reset();
    target_ = target;
    // Stored even when the target is out of sight, so a soldier hit from hiding has a place to
    // walk to.
    lastKnown_ = target->transform().position();
    lastSeen_ = engine::Time::time();
    targetVisible_ = HasLineOfSight(*target);
}

void AISoldier::ChooseTarget(const SoldierTuning& t) {
    if (target_ && !TargetAlive()) DropTarget();
    engine::GameObject* current = target_.get();
    float currentDist = 0.0f;
    bool currentVisible = false;
    if (current) {
        currentDist = glm::length(AimPointOf(*current) - EyePosition());
        // The current target needs only range and a clear line, not the sight cone, so one that
        // slips behind the soldier is not lost at once.
        currentVisible = currentDist <= t.sightRange && HasLineOfSight(*current);
    }

    // A new opponent is taken when it is seen and the current one is out of view or
    // clearly farther away. Candidates are taken nearest first from a heap (a
    // decision rarely looks at more than a few, so the rest are never sorted). At
    // most sightChecksPerThink rays are cast per decision; when they run out, the
    // next decision goes on from the first candidate left unchecked, so a crowd costs
    // a few rays per decision instead of one per soldier in it.
    std::vector<Candidate>& heap = candidateScratch_;
    // Candidates are measured from the soldier's position but sight is measured from its eye, so
    // the range is widened by the eye height. The second argument skips those already checked by
    // the previous decision.
    nearestOpponent_ = GatherOpponents(t.sightRange + eyeHeight, sightResumeDistance_, heap);
    // Cleared here so that the next decision starts from the nearest again, unless the checks run
    // out below.
    sightResumeDistance_ = 0.0f;
    // The standard heap functions put the greatest element on top, so the comparison is reversed
    // to bring up the nearest.
    const auto farther = [](const Candidate& a, const Candidate& b) { return Candidate::Nearer(b, a); };
    std::make_heap(heap.begin(), heap.end(), farther);
    engine::GameObject* found = nullptr;
    int checks = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), farther);
        const Candidate next = heap.back();
        heap.pop_back();
        engine::GameObject* candidate = next.object;
        if (candidate == current) {
            // Whatever is left in the heap is no nearer than a current target that is in view, so
            // the search can end. If it is out of view, its ray was already cast above and it is
            // skipped.
            if (currentVisible) break;
            continue;
        }
        // With the current target 20 away and a factor of 0.7, the search stops at the first
        // candidate beyond 14.
        if (currentVisible && next.distance > currentDist * t.switchTargetFactor) break;
        if (!InSightCone(*candidate, t)) continue;
        if (checks == t.sightChecksPerThink) {
            // With a limit of 3, the fourth candidate inside the cone ends the search. The lower
            // limit of the next gathering includes its distance, so that candidate is looked at
            // first.
            sightResumeDistance_ = next.distance;
            break;
        }
        ++checks;
        if (HasLineOfSight(*candidate)) {
            found = candidate;
            break;
        }
    }

    const double now = engine::Time::time();
    if (found) {
        if (found != current) burst_.Reset();
        target_ = found;
        targetVisible_ = true;
        lastSeen_ = now;
        lastKnown_ = found->transform().position();
        return;
    }
    if (!current) return;
    targetVisible_ = currentVisible;
    if (currentVisible) {
        lastSeen_ = now;
        lastKnown_ = current->transform().position();
    } else if (now - lastSeen_ > t.memoryTime) {
        // With a memoryTime of 5, a target last seen at second 10 is kept through second 15 and
        // dropped by the first decision after it.
        DropTarget();
    }
}

void AISoldier::OnDamaged(const DamageInfo& damage) {
    if (dead_) return;
    engine::GameObject* attacker = damage.attacker.get();
    if (!attacker) return;
    engine::GameObject* who = CombatantOf(*attacker);
    const int theirs = TeamOf(*who);
    // Fire from its own team, or from something without a team, does not turn the soldier around.
    if (theirs < 0 || theirs == team) return;
    // Shot at while busy with nobody (or someone out of view): turn on the shooter.
    if (!target_ || !targetVisible_) Engage(who);
}

// --- Decisions ------------------------------------------------------------------------

void AISoldier::Think() {
    // A registry the game installs after this soldier started takes it over.
    if (NPCRegistry* installed = NPCRegistry::Installed(); installed && installed != registry_.get()) {
        if (NPCRegistry* old = registry_.get()) old->Remove(*this);
        registry_ = installed;
        installed->Add(*this);
    }
    // Refreshed before activeTuning is called, which reads the handle. Update uses the same handle
    // until the next decision.
    director_ = AIDirector::Instance();
    const SoldierTuning& t = activeTuning();
    if (AIDirector* d = director_.get(); d && d->targetsDropped()) {
        // The stop happens only in the decision that drops the target. Later ones go straight to
        // Patrol, whose movement would otherwise be cut off each time.
        if (target_) {
            DropTarget();
            hasCover_ = false;
            Stop();
        }
        Patrol();
        return;
    }
    ChooseTarget(t);
    Decide(t);
}

void AISoldier::Patrol() {
    hasCover_ = false;
    // A squad follower keeps its place in the formation instead of a post or a round.
    if (const SquadFollower* follower = GetComponent<SquadFollower>()) {
        glm::vec3 slot;
        // A follower without a slot falls through to the patrol points below.
        if (follower->SlotPosition(slot)) {
            KeepFormation(slot, follower->catchUpFactor);
            return;
        }
    }
    const double now = engine::Time::time();
    std::vector<engine::GameObject*> points;
    for (const auto& h : patrolPoints)
        if (engine::GameObject* p = h.get()) points.push_back(p);
    if (points.empty()) {
        if (state_ != SoldierState::Idle) Stop();
        SetState(SoldierState::Idle);
        return;
    }
    if (state_ != SoldierState::Patrol) {
        SetState(SoldierState::Patrol);
        // Zero means that the wait at the current point has not begun, which also makes the
        // soldier set off for it below.
        patrolWaitUntil_ = 0.0;
    }
    // The list can be shorter than at the last decision, since empty handles are left out. Index 4
    // with 3 points becomes 1.
    patrolIndex_ %= static_cast<int>(points.size());
    const glm::vec3 goal = points[static_cast<size_t>(patrolIndex_)]->transform().position();
    const SoldierTuning& t = activeTuning();
    if (!moving_ || FlatDistance(destination_, goal) > t.replanDistance) {
        // A soldier already waiting at its point is sent back only if it has been moved farther
        // away than the two slacks together.
        if (FlatDistance(transform().position(), goal) > t.arriveSlack + t.patrolSlack || patrolWaitUntil_ == 0.0)
            MoveTo(goal, t);
    }
    if (Arrived(t)) {
        // The first decision after arrival starts the wait and a later one ends it: arriving at
        // second 10 with a patrolWait of 2, the soldier leaves at the first decision from second
        // 12 on.
        if (patrolWaitUntil_ == 0.0) {
            patrolWaitUntil_ = now + patrolWait;
        } else if (now >= patrolWaitUntil_) {
            patrolIndex_ = (patrolIndex_ + 1) % static_cast<int>(points.size());
            patrolWaitUntil_ = 0.0;
            MoveTo(points[static_cast<size_t>(patrolIndex_)]->transform().position(), t);
        }
    }
}

void AISoldier::KeepFormation(const glm::vec3& slot, float catchUpFactor) {
    const SoldierTuning& t = activeTuning();
    if (state_ != SoldierState::Patrol) SetState(SoldierState::Patrol);
    const float away = FlatDistance(transform().position(), slot);
    if (away > t.arriveSlack + t.patrolSlack) {
        if (!moving_ || FlatDistance(destination_, slot) > t.replanDistance) MoveTo(slot, t);
        // A follower that fell behind walks faster until it has its place again.
        if (engine::NavMeshAgent* agent = Agent(); agent && agent->isActiveAndEnabled()) {
            // Set after MoveTo, which puts the speed back to moveSpeed. With a moveSpeed of 4 and
            // a factor of 1.5, a follower that is far behind walks at 6.
            const float speed = away > kFormationCatchUpDistance ? t.moveSpeed * catchUpFactor : t.moveSpeed;
            if (agent->speed() != speed) agent->SetSpeed(speed);
        }
    } else if (moving_ && Arrived(t)) {
        Stop();
    }
}

void AISoldier::Decide(const SoldierTuning& t) {
    engine::GameObject* target = target_.get();
    if (!target) {
        // Hunters head for the nearest opponent, seen or not; the others keep their post.
        if (hunt && nearestOpponent_) {
            hasCover_ = false;
            SetState(SoldierState::Approach);
            MoveTo(nearestOpponent_->transform().position(), t);
            return;
        }
        Patrol();
        return;
    }
    const double now = engine::Time::time();
    const glm::vec3 me = transform().position();
    const glm::vec3 targetPos = target->transform().position();

    if (!targetVisible_) {
        // Hunt: go where the target was last seen.
        hasCover_ = false;
        SetState(SoldierState::Approach);
        MoveTo(lastKnown_, t);
        return;
    }

    const float dist = FlatDistance(me, targetPos);
    const bool goingSomewhere = state_ == SoldierState::TakeCover || state_ == SoldierState::Reposition;
    // A soldier on its way to a spot is judged by its own factor. With a preferredRange of 20 and
    // a factor of 1.2, it gives up the spot and approaches beyond 24.
    if (dist > t.preferredRange * (goingSomewhere ? t.approachFactorMoving : t.approachFactor)) {
        hasCover_ = false;
        SetState(SoldierState::Approach);
        MoveTo(targetPos, t);
        return;
    }

    const glm::vec3 threat = AimPointOf(*target);
    switch (state_) {
    case SoldierState::TakeCover:
    case SoldierState::Reposition:
        // Until it arrives, nothing here changes the plan; only the visibility and range tests
        // above can interrupt the move.
        if (Arrived(t)) {
            Stop();
            SetState(SoldierState::Attack);
            spotSince_ = now;
        }
        return;
    case SoldierState::Attack:
        if (now - spotSince_ >= t.repositionTime) {
            // Restarted whether or not a spot is found, so a failed search is repeated only after
            // another full repositionTime.
            spotSince_ = now;
            glm::vec3 spot;
            if (FindCover(t, threat, true, spot)) {
                hasCover_ = true;
                coverPoint_ = spot;
                SetState(SoldierState::Reposition);
                MoveTo(spot, t);
            }
        }
        return;
    default: {
        glm::vec3 spot;
        // The time test comes first because FindCover casts rays and searches paths.
        if (now >= noCoverUntil_ && FindCover(t, threat, false, spot)) {
            hasCover_ = true;
            coverPoint_ = spot;
            SetState(SoldierState::TakeCover);
            MoveTo(spot, t);
            return;
        }
        // Without cover the soldier fights where it stands, and this holds back the next search
        // for noCoverRetryTime.
        noCoverUntil_ = now + t.noCoverRetryTime;
        Stop();
        SetState(SoldierState::Attack);
        spotSince_ = now;
        return;
    }
    }
}

void AISoldier::SetState(SoldierState s) { state_ = s; }

// --- Cover ----------------------------------------------------------------------------

bool AISoldier::Reachable(const glm::vec3& point, float snap, glm::vec3& onMesh) const {
    const engine::NavMesh* mesh = engine::NavigationWorld::Current().system().navMesh();
    if (!mesh || !mesh->IsValid()) return false;
    // Moves the point onto the mesh, at most `snap` away; callers must use `onMesh` from then on.
    if (!mesh->SamplePosition(point, snap, onMesh)) return false;
    std::vector<glm::vec3>& corners = cornerScratch_;
    corners.clear();
    if (const engine::NavMeshAgent* agent = Agent(); agent && agent->isActiveAndEnabled())
        return agent->CalculatePath(onMesh, corners) == engine::NavPathStatus::Complete;
    // Without an active agent the path is searched on the mesh itself. In both cases only a
    // complete path counts, because a partial one would leave the soldier short of the spot.
    return mesh->FindPath(transform().position(), onMesh, corners) == engine::NavPathStatus::Complete;
}

// Tries each nearby collider as an obstacle, puts a spot behind it as seen from the threat,
// discards spots that do not hide or cannot be reached, and keeps the lowest score. `out` is
// written only when a spot is found.
bool AISoldier::FindCover(const SoldierTuning& t, const glm::vec3& threat, bool avoidCurrent, glm::vec3& out) const {
    const glm::vec3 me = transform().position();
    const float radius = t.coverSearchRadius;
    if (!(radius > 0.0f)) return false;
    const engine::GameObject& self = gameObject();
    const engine::GameObject* other = target_ ? &BodyOf(*target_) : nullptr;
    const engine::NavMeshAgent* agent = Agent();
    // Keeps the body off the wall: an agent radius of 0.4 and a coverClearance of 0.2 put the spot
    // 0.5 from the face.
    const float clearance = (agent ? agent->radius() : t.bodyRadius) + t.coverClearance * 0.5f;

    std::vector<engine::Collider*>& nearby = coverScratch_;
    engine::Physics::OverlapSphere(me, radius, nearby, engine::Physics::AllLayers, false);
    // Only mates near enough to crowd a spot within reach are scored against, so a
    // search does not go through the whole team for every obstacle. A mate's cover
    // point may lie a cover search away from where it stands.
    std::vector<AISoldier*>& mates = matesScratch_;
    mates.clear();
    // The farthest spot allowed, plus the crowding distance, plus a margin of 1: a radius of 10, a
    // factor of 1.2, a snap of 1 and a crowding distance of 2 give 12 + 1 + 2 + 1 = 16.
    const float crowdReach = radius * t.coverReachFactor + t.coverMeshSnap + t.crowdedCoverDistance + 1.0f;
    if (NPCRegistry* r = registry_.get()) {
        nearbyScratch_.clear();
        // Searched wider than crowdReach because a mate is listed by where it stands but judged by
        // its cover point. With the numbers above this is 16 + 12 + 1 = 29.
        r->Around(team, true, me, crowdReach + radius * t.coverReachFactor + t.coverMeshSnap, nearbyScratch_);
        std::sort(nearbyScratch_.begin(), nearbyScratch_.end(),
                  [](const NPCRegistry::Near& a, const NPCRegistry::Near& b) { return a.order < b.order; });
        for (const NPCRegistry::Near& n : nearbyScratch_) {
            const AISoldier* m = n.soldier;
            const glm::vec3 theirs = m->hasCover_ ? m->coverPoint_ : m->transform().position();
            if (m != this && FlatDistance(theirs, me) <= crowdReach) mates.push_back(n.soldier);
        }
    }

    bool found = false;
    float bestScore = 0.0f;
    for (engine::Collider* c : nearby) {
        // Moving things, characters and bodies are no cover.
        if (c->attachedRigidbody() || dynamic_cast<engine::CharacterController*>(c)) continue;
        engine::GameObject& obj = c->gameObject();
        // Parts of this soldier or its target are no obstacles, nor is anything that takes damage.
        if (obj.transform().IsChildOf(self.transform()) || (other && obj.transform().IsChildOf(other->transform())) ||
            FindDamageReceiver(obj))
            continue;
        const glm::vec3 centre = obj.transform().TransformPoint(c->center());
        glm::vec3 away = Flat(centre - threat);
        const float awayLen = glm::length(away);
        // With the threat almost on top of the obstacle there is no clear far side, and the
        // division below needs a usable length.
        if (awayLen < t.coverMinThreatDistance) continue;
        away /= awayLen;
        // Find the obstacle's far face by casting back at it from beyond.
        const float probeY = me.y + t.coverProbeHeight;
        const float reach = radius + t.coverProbeMargin;
        // For a threat at x 0, an obstacle centred at x 10 and a reach of 10, the probe starts at
        // x 20 and looks back. If the obstacle is 2 wide it meets the far face at x 11.
        const glm::vec3 probe = glm::vec3(centre.x, probeY, centre.z) + away * reach;
        const auto face = engine::Physics::Raycast(probe, -away, reach, engine::Physics::DefaultRaycastLayers, false);
        // Something else stands behind the obstacle and was hit first, so its far face is not
        // open.
        if (!face || face->collider != c) continue;
        glm::vec3 spot = face->point + away * clearance;
        spot.y = me.y;
        if (FlatDistance(spot, me) > radius * t.coverReachFactor) continue;
        // When repositioning, a spot too close to the present cover would not be a real move.
        if (avoidCurrent && hasCover_ && FlatDistance(spot, coverPoint_) < t.coverMoveMin) continue;
        // The obstacle must hide the body from the threat.
        const auto block = engine::Physics::Linecast(threat, spot + glm::vec3(0.0f, t.coverLowHeight, 0.0f),
                                                     engine::Physics::DefaultRaycastLayers, false);
        // An open line, or one blocked only by something that takes damage, leaves the soldier
        // exposed at coverLowHeight.
        if (!block || FindDamageReceiver(block->gameObject())) continue;
        glm::vec3 onMesh;
        // The path search comes after the cheaper tests, and scoring uses the point on the mesh,
        // where the soldier will really stand.
        if (!Reachable(spot, t.coverMeshSnap, onMesh)) continue;
        // Cover to shoot from (the eyes see over it) is better than cover that blinds.
        const auto eyeLine = engine::Physics::Linecast(onMesh + glm::vec3(0.0f, eyeHeight, 0.0f), threat,
                                                       engine::Physics::DefaultRaycastLayers, false);
        const bool blind = eyeLine && !FindDamageReceiver(eyeLine->gameObject());
        // Lower is better. A spot 6 away and 25 from the threat, with a preferredRange of 20 and a
        // weight of 0.5, scores 6 + 2.5 = 8.5 before penalties.
        float score = FlatDistance(onMesh, me) +
                      std::fabs(FlatDistance(onMesh, threat) - t.preferredRange) * t.coverRangeWeight;
        if (blind) score += t.blindCoverPenalty;
        for (const AISoldier* m : mates) {
            const glm::vec3 theirs = m->hasCover_ ? m->coverPoint_ : m->transform().position();
            // Added once for each mate close by, so a spot near two mates costs twice the penalty.
            if (FlatDistance(theirs, onMesh) < t.crowdedCoverDistance) score += t.crowdedCoverPenalty;
        }
        if (!found || score < bestScore) {
            found = true;
            bestScore = score;
            out = onMesh;
        }
    }
    return found;
}

// --- Movement -------------------------------------------------------------------------

void AISoldier::MoveTo(const glm::vec3& point, const SoldierTuning& t) {
    engine::NavMeshAgent* agent = Agent();
    if (!agent || !agent->isActiveAndEnabled()) return;
    // Comes before the early return, so a new tuning changes the speed even when the present path
    // is kept.
    if (agent->speed() != t.moveSpeed) agent->SetSpeed(t.moveSpeed);
    // A goal that moved less than replanDistance keeps its path, which saves a new search in each
    // decision.
    if (moving_ && FlatDistance(destination_, point) < t.replanDistance && agent->hasPath()) return;
    agent->SetStopped(false);
    // The move is recorded only if the agent accepts the destination, so a refused one is tried
    // again by the next call.
    if (agent->SetDestination(point)) {
        moving_ = true;
        destination_ = point;
    }
}

void AISoldier::Stop() {
    moving_ = false;
    if (engine::NavMeshAgent* agent = Agent(); agent && agent->isActiveAndEnabled()) agent->ResetPath();
}

bool AISoldier::Arrived(const SoldierTuning& t) const {
    // Cases in which the soldier cannot be moving count as arrived; otherwise TakeCover and
    // Reposition would wait for ever.
    if (!moving_) return true;
    const engine::NavMeshAgent* agent = Agent();
    if (!agent || !agent->isActiveAndEnabled()) return true;
    // Must come before the hasPath test, because a path still being worked out would look like no
    // path and so like an arrival.
    if (agent->pathPending()) return false;
    if (!agent->hasPath()) return true;
    return agent->remainingDistance() <= agent->stoppingDistance() + t.arriveSlack;
}

void AISoldier::FaceTowards(const glm::vec3& point, float turnSpeed, float dt) {
    engine::Transform& tr = transform();
    const glm::vec3 flat = Flat(point - tr.position());
    if (glm::length(flat) < 1e-3f) return;
    // With x before z, an angle of 0 faces +z and a quarter turn faces +x, matching the rotation
    // about the y axis below.
    const float wanted = std::atan2(flat.x, flat.z);
    const glm::vec3 fwd = Flat(tr.forward());
    const float current = glm::length(fwd) > 1e-4f ? std::atan2(fwd.x, fwd.z) : wanted;
    // The loops below bring the difference within half a turn, so the soldier turns the short way:
    // from 170 to -170 degrees, -340 becomes +20.
    float delta = wanted - current;
    while (delta > glm::pi<float>()) delta -= glm::two_pi<float>();
    while (delta < -glm::pi<float>()) delta += glm::two_pi<float>();
    // At 180 degrees per second and a frame of 0.02 seconds, the turn is at most 3.6 degrees.
    const float maxStep = glm::radians(turnSpeed) * dt;
    const float step = std::clamp(delta, -maxStep, maxStep);
    tr.SetRotation(glm::angleAxis(current + step, glm::vec3(0.0f, 1.0f, 0.0f)));
}

// --- Firing ---------------------------------------------------------------------------

void AISoldier::Update() {
    if (dead_) return;
    const double now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    if (now >= nextThink_) {
        nextThink_ = now + thinkInterval;
        // Think calls into other components, so the handle shows whether this soldier still exists
        // before its members are used again.
        const engine::Handle<AISoldier> self(this);
        Think();
        if (!self || dead_) return;
    }
    const SoldierTuning& t = activeTuning();
    engine::GameObject* target = target_.get();
    const bool holding = director_ && director_->targetsDropped();
    const bool alive = target && TargetAlive();
    bool canFire = false;
    // Visibility dates from the last decision, but range is measured each frame because the target
    // keeps moving in between.
    if (alive && targetVisible_ && !holding)
        canFire = glm::length(AimPointOf(*target) - EyePosition()) <= t.sightRange;

    if (alive) FaceTowards(targetVisible_ ? target->transform().position() : lastKnown_, t.turnSpeed, dt);
    else if (engine::NavMeshAgent* agent = Agent(); agent && moving_) {
        const glm::vec3 v = agent->velocity();
        // Without a living target the soldier looks where it walks. Very slow motion is ignored,
        // as its direction would make the body twitch.
        if (glm::length(Flat(v)) > t.faceMotionSpeed) FaceTowards(transform().position() + v, t.turnSpeed, dt);
    }

    // Called on frames without permission to fire as well, so the burst learns of both.
    const int shots = burst_.Tick(dt, canFire, t);
    if (shots > 0) Fire(t, shots);
}

void AISoldier::Fire(const SoldierTuning& t, int shots) {
    const engine::Handle<AISoldier> self(this);
    for (int i = 0; i < shots; ++i) {
        engine::GameObject* target = target_.get();
        // Checked before each shot, since the one before may have killed the target or changed
        // this soldier.
        if (!self || dead_ || !target || !TargetAlive()) return;
        const glm::vec3 origin = EyePosition();
        const glm::vec3 aim = AimPointOf(*target) - origin;
        // A spreadAngle of 2 with a movingSpreadFactor of 1.5 becomes 3 while the soldier is
        // moving.
        const float spread = t.spreadAngle * (moving_ ? t.movingSpreadFactor : 1.0f);
        DamageInfo damage;
        damage.amount = t.damage;
        damage.attacker = &gameObject();
        damage.kind = DamageKind::Bullet;
        damage.killerName = killerName;
        ++shotsFired_;
        if (shotSound)
            if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(shotSound);
        SoldierShot::Fire(gameObject(), team, origin, SoldierShot::Spread(aim, spread), t.sightRange * shotRangeFactor,
                          damage);
    }
}

// --- Death ----------------------------------------------------------------------------

void AISoldier::OnDied() {
    if (dead_) return;
    // Comes before the agent is disabled, because Stop clears the path only on an active agent.
    Stop();
    DropTarget();
    hasCover_ = false;
    dead_ = true;
    SetState(SoldierState::Dead);
    if (engine::NavMeshAgent* agent = Agent()) agent->SetEnabled(false);
    if (NPCRegistry* r = registry_.get()) r->Remove(*this);
    SetEnabled(false);
}

void AISoldier::OnRevived() {
    if (!dead_) return;
    // Cleared before SetEnabled below, because OnEnable turns away a dead soldier.
    dead_ = false;
    SetState(SoldierState::Idle);
    burst_.Reset();
    patrolIndex_ = 0;
    patrolWaitUntil_ = 0.0;
    noCoverUntil_ = 0.0;
    if (engine::NavMeshAgent* agent = Agent()) agent->SetEnabled(true);
    SetEnabled(true);  // back in the registry through OnEnable
    // The first Update after reviving makes a decision at once.
    nextThink_ = engine::Time::time();
}

void AISoldier::Reflect(engine::TypeBuilder<AISoldier>& t) {
    t.Field("team", &AISoldier::team)
        .Field("isSpecialEnemy", &AISoldier::isSpecialEnemy)
        .Field("killerName", &AISoldier::killerName)
        .Field("tuningName", &AISoldier::tuningName)
        .Field("tuning", &AISoldier::tuning)
        .Field("eyeHeight", &AISoldier::eyeHeight)
        .Field("chestHeight", &AISoldier::chestHeight)
        .Field("playerAimOffset", &AISoldier::playerAimOffset)
        .Field("patrolPoints", &AISoldier::patrolPoints)
        .Field("patrolWait", &AISoldier::patrolWait)
        .Field("hunt", &AISoldier::hunt)
        .Field("thinkInterval", &AISoldier::thinkInterval)
        .Field("shotRangeFactor", &AISoldier::shotRangeFactor)
        .Field("shotSound", &AISoldier::shotSound)
        .Method("DropTarget", &AISoldier::DropTarget);
}

} // namespace kits
