#include "kits/soldiers/AIDirector.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"

namespace kits {

namespace {
engine::Static<engine::Handle<AIDirector>> first{{}};
// Without a registered director the scene is searched at most once a frame.
engine::Static<int64_t> searchedFrame{-1};
engine::Static<engine::Handle<AIDirector>> searched{{}};
} // namespace

void AIDirector::Awake() {
    if (!first.get()) first = engine::Handle<AIDirector>(this);
    CheckTunings();
}

void AIDirector::OnDestroy() {
    if (first.get().get() == this) first = engine::Handle<AIDirector>{};
}

AIDirector* AIDirector::Instance() {
    AIDirector* d = first.get().get();
    if (d && !d->IsDestroying() && d->gameObject().activeInHierarchy()) return d;
    const int64_t frame = engine::Time::frameCount();
    if (searchedFrame.get() != frame) {
        searchedFrame = frame;
        searched = engine::Handle<AIDirector>(engine::FindObjectOfType<AIDirector>());
    }
    AIDirector* found = searched.get().get();
    return found && !found->IsDestroying() ? found : nullptr;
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
            ++i;
            continue;
        }
        engine::Debug::LogError("AIDirector on \"" + gameObject().name() + "\": tuning \"" + tunings[i].name +
                                "\" is ignored: " + problem);
        tunings.erase(tunings.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (size_t i = 0; i < tunings.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (tunings[j].name == tunings[i].name)
                engine::Debug::LogWarning("AIDirector: tuning \"" + tunings[i].name +
                                          "\" is given twice; the first one is used");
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
