#pragma once
// Progress of an asynchronous scene load: 0 to 1 over several frames; the new scene
// takes over in the frame progress reaches 1.
#include <string>

namespace engine {

class AsyncOperation {
public:
    explicit AsyncOperation(std::string scene) : scene_(std::move(scene)) {}
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& scene() const { return scene_; }
    // When false the load holds at 0.9 until it is set back to true.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string scene_;
    float progress_ = 0.0f;
    bool done_ = false;
    int framesElapsed_ = 0;
};

} // namespace engine
