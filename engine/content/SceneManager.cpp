/*
 * Queues scene changes and carries them out in EndFrame, so behaviour code never loses its objects
 * in the middle of a request. The static functions forward to the current engine's manager;
 * requests check the name and store it, and LoadNow does the replacing. A plain request is handled
 * before the asynchronous ones.
 */
#include "engine/content/SceneManager.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/registry/ContentError.h"

namespace engine {

namespace {
SceneManager& Scenes() { return Engine::Current().Service<SceneManager>(); }
} // namespace

void SceneManager::LoadScene(std::string_view name) { Scenes().RequestLoad(name); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return Scenes().RequestLoadAsync(name);
}
const std::string& SceneManager::ActiveSceneName() { return Scenes().activeScene(); }

void SceneManager::CheckExists(std::string_view name) const {
    if (!content_.FindScene(name))
        throw ContentError("no scene \"" + std::string(name) + "\" (" + content_.SceneFile(name) + ")");
}

void SceneManager::RequestLoad(std::string_view name) {
    // Checked at the request, so an unknown name throws to the caller instead of at the end of the
    // frame.
    CheckExists(name);
    // A second request in the same frame overwrites the first; only the last one loads.
    pending_ = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::RequestLoadAsync(std::string_view name) {
    CheckExists(name);
    auto op = std::make_shared<AsyncOperation>(std::string(name));
    async_.push_back(op);
    return op;
}

void SceneManager::LoadNow(const std::string& name) {
    const Template* scene = content_.FindScene(name);
    if (!scene) throw ContentError("no scene \"" + name + "\" (" + content_.SceneFile(name) + ")");
    // Build first so a broken scene leaves the current one in place.
    ContentLoader loader(content_, *scene);
    std::vector<GameObject*> roots = loader.Build();
    Engine& engine = Engine::Current();
    engine.DestroySceneObjects();
    active_ = name;
    trace_.Event("scene_load", {{"scene", name}});
    // An error while a root wakes up (an Awake that builds a broken template) stops the
    // load: the roots attached so far belong to the engine, the rest are freed here.
    size_t attached = 0;
    try {
        for (; attached < roots.size(); ++attached) engine.Attach(*roots[attached], nullptr);
    } catch (...) {
        // Starts one past the root whose Attach threw, since that one already counts as the
        // engine's. With three roots and a throw at index 1, only index 2 is discarded.
        for (size_t i = attached + 1; i < roots.size(); ++i) engine.DiscardDetached(roots[i]);
        throw;
    }
}

void SceneManager::EndFrame() {
    if (!pending_.empty()) {
        // Taken out before loading: a request made by an Awake during the load then stays pending
        // for the next EndFrame, and a load that throws is not tried again.
        std::string name = std::move(pending_);
        pending_.clear();
        LoadNow(name);
    }
    for (size_t i = 0; i < async_.size();) {
        std::shared_ptr<AsyncOperation> op = async_[i];
        ++op->framesElapsed_;
        if (op->framesElapsed_ < kAsyncFrames || !op->allowSceneActivation) {
            // With six frames, progress runs 0.18, 0.36, 0.54, 0.72, 0.9 and the sixth frame
            // loads. The minimum keeps it at 0.9 while activation is held back.
            float p = 0.9f * static_cast<float>(std::min(op->framesElapsed_, kAsyncFrames - 1)) /
                      static_cast<float>(kAsyncFrames - 1);
            op->progress_ = p;
            ++i;
            continue;
        }
        // Erased before loading so a throw cannot leave it queued; the local pointer keeps the
        // operation alive. The index stays put because the next entry has moved into this slot.
        async_.erase(async_.begin() + static_cast<long>(i));
        LoadNow(op->scene());
        op->progress_ = 1.0f;
        op->done_ = true;
    }
}

} // namespace engine
