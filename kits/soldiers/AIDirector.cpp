/*
 * Holds the tuning records, the chosen difficulty and the hold-fire switch that soldiers consult
 * when they think. Directors enter themselves in shared handles on waking, and Instance answers
 * from those: the first one while it is active, else the earliest active one that woke.
 * CheckTunings runs on waking and removes records that report a problem, so lookups work on what
 * is left.
 */
#include "kits/soldiers/AIDirector.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"

namespace kits {

namespace {
engine::Static<engine::Handle<AIDirector>> first{{}};
// Every director that woke, in the order they did: the fallback when the first is
// gone or inactive, without searching the scene.
engine::Static<std::vector<engine::Handle<AIDirector>>> awake{{}};
} // namespace

void AIDirector::Awake() {
    // The slot is taken only while it is empty, so later directors serve as fallbacks.
    if (!first.get()) first = engine::Handle<AIDirector>(this);
    awake->emplace_back(this);
    CheckTunings();
}

void AIDirector::OnDestroy() {
    if (first.get().get() == this) first = engine::Handle<AIDirector>{};
    // Also sweeps out handles whose director is already gone.
    std::erase_if(awake.get(), [&](const engine::Handle<AIDirector>& h) { return !h || h.get() == this; });
}

AIDirector* AIDirector::Instance() {
    AIDirector* d = first.get().get();
    // An inactive first director keeps its slot and is returned again once it is reactivated.
    if (d && !d->IsDestroying() && d->gameObject().activeInHierarchy()) return d;
    for (const engine::Handle<AIDirector>& h : awake.get())
        if (AIDirector* other = h.get(); other && !other->IsDestroying() && other->gameObject().activeInHierarchy())
            return other;
    return nullptr;
}

AIDirector& AIDirector::Ensure() {
    if (AIDirector* d = Instance()) return *d;
    return *engine::GameObject::Create("AIDirector")->AddComponent<AIDirector>();
}

void AIDirector::DropAllTargets() { targetsDropped_ = true; }

void AIDirector::Resume() { targetsDropped_ = false; }

void AIDirector::SetDifficulty(const std::string& name) {
    difficulty = name;
    if (!tunings.empty() && !SoldierTuning::Find(tunings, name))
        engine::Debug::LogWarning("AIDirector: no tuning named \"" + name +
                                  "\"; soldiers use their own values");
}

const SoldierTuning* AIDirector::FindTuning(const std::string& name) const {
    return SoldierTuning::Find(tunings, name.empty() ? difficulty : name);
}

void AIDirector::CheckTunings() {
    // A record that cannot work is dropped, so soldiers fall back to their own values.
    for (size_t i = 0; i < tunings.size();) {
        const std::string problem = tunings[i].Problem();
        if (problem.empty()) {
            // The index moves on only past a kept record. After an erase the next record has slid
            // into place i.
            ++i;
            continue;
        }
        engine::Debug::LogError("AIDirector on \"" + gameObject().name() + "\": tuning \"" + tunings[i].name +
                                "\" is ignored: " + problem);
        tunings.erase(tunings.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Each record is compared with those before it, so a name given three times warns 1 + 2 = 3
    // times.
    for (size_t i = 0; i < tunings.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (tunings[j].name == tunings[i].name)
                engine::Debug::LogWarning("AIDirector: tuning \"" + tunings[i].name +
                                          "\" is given twice; the first one is used");
    // Runs after the removals, so a difficulty whose record was just dropped is reported too.
    if (!tunings.empty() && !FindTuning())
        engine::Debug::LogWarning("AIDirector: no tuning named \"" + difficulty + "\"; soldiers use their own values");
}

void AIDirector::Reflect(engine::TypeBuilder<AIDirector>& t) {
    t.Field("tunings", &AIDirector::tunings)
        .Field("difficulty", &AIDirector::difficulty)
        .Method("DropAllTargets", &AIDirector::DropAllTargets)
        .Method("Resume", &AIDirector::Resume)
        .Method("SetDifficulty", &AIDirector::SetDifficulty);
}

} // namespace kits
