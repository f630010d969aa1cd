#pragma once
// Scene loading in single mode: the new scene replaces every object that is not kept
// alive. Loads take effect at the end of the frame; asynchronous loads report
// progress over several frames (a fixed number, so headless runs are deterministic).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

class ContentLibrary;
class Trace;

class SceneManager {
public:
    static constexpr int kAsyncFrames = 6;  // frames from the request to the new scene

    // Static facade for behaviour code. Unknown scenes throw a ContentError.
    static void LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static const std::string& ActiveSceneName();

    SceneManager(ContentLibrary& content, Trace& trace) : content_(content), trace_(trace) {}
    void RequestLoad(std::string_view name);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(std::string_view name);
    // Replaces the scene now (start-up, and at the end of a frame).
    void LoadNow(const std::string& name);
    void EndFrame();
    const std::string& activeScene() const { return active_; }

private:
    void CheckExists(std::string_view name) const;
    ContentLibrary& content_;
    Trace& trace_;
    std::string active_;
    std::string pending_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
};

} // namespace engine
