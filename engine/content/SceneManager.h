#pragma once
// Scene loading in single mode: the new scene replaces every object that is not kept
// alive. Loads take effect at the end of the frame; asynchronous loads report
// progress over several frames (a fixed number, so headless runs are deterministic).
#include <memory>
#include "engine/core/SourceLocation.h"
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/DeclaredName.h"
#include "engine/core/AsyncOperation.h"

namespace engine {

class ContentLibrary;
class Trace;

class SceneManager {
public:
    static constexpr int kAsyncFrames = 6;  // frames from the request to the new scene

    // A scene name code relies on (see DeclaredName.h); `fps validate` checks it.
    struct Name : DeclaredName {
        explicit Name(const char* scene, SourceLocation where = SourceLocation::current())
            : DeclaredName(Kind::Scene, scene, where) {}
    };

    // Static facade for behaviour code. Unknown scenes throw a ContentError.
    static void LoadScene(std::string_view name);
    static void LoadScene(const Name& name) { LoadScene(name.name()); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const Name& name) { return LoadSceneAsync(name.name()); }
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
