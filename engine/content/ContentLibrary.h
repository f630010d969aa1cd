#pragma once
// Everything under the content folder: scenes, resource templates, sprites, sounds
// and the build settings. Files are parsed once and cached.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Sprite.h"
#include "engine/audio/AudioClip.h"

namespace engine {

class Template;

class ContentLibrary {
public:
    // Limits on every content file, so bad or hostile files fail with a message
    // instead of exhausting the stack or memory (stated in the README).
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;  // 16 MiB
    static constexpr size_t kMaxJsonDepth = 64;                // arrays and objects inside each other
    static constexpr size_t kMaxObjects = 100000;              // objects in one scene or template file

    explicit ContentLibrary(std::string dir);
    ~ContentLibrary();

    const std::string& dir() const { return dir_; }
    bool HasContent() const { return !dir_.empty(); }

    // Null when there is no such file; throws ContentError when it is not valid JSON
    // or the name is not a plain relative path.
    const Template* FindTemplate(std::string_view resourcePath);
    const Template* FindScene(std::string_view sceneName);
    const Sprite* FindSprite(std::string_view name);
    const AudioClip* FindClip(std::string_view name);
    // A clip made in code (tests, generated sounds); it can then be found by name.
    const AudioClip* AddClip(std::unique_ptr<AudioClip> clip);

    // content/settings.json (empty object when absent): an object of strings.
    const nlohmann::json& settings();
    std::string Setting(std::string_view key, std::string_view fallback = {});
    // The "firstScene" setting, empty when absent; throws a ContentError naming
    // settings.json when it is not a plain scene name or names no scene.
    std::string FirstScene();
    std::string SettingsFile() const { return dir_ + "/settings.json"; }

    std::string TemplateFile(std::string_view resourcePath) const;
    std::string SceneFile(std::string_view sceneName) const;
    // Every scene name and resource path that exists, sorted.
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> ResourcePaths() const;

    // Reads and parses a JSON file within the limits above; errors name the file and
    // the line and column (syntax) or the JSON path (nesting).
    static nlohmann::json ParseFile(const std::string& file);
    static bool IsSafeName(std::string_view name);

private:
    const Template* Find(std::string_view name, bool scene);
    void LoadSprites();

    std::string dir_;
    std::unordered_map<std::string, std::unique_ptr<Template>> templates_;
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
    bool spritesLoaded_ = false;
    std::string spritesError_;  // a broken sprite list fails every lookup the same way
    std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips_;
    std::unique_ptr<nlohmann::json> settings_;  // read on first use
    bool settingsLoaded_ = false;
    std::string settingsError_;
};

} // namespace engine
