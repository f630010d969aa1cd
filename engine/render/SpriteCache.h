#pragma once
// UI sprite textures by name. Images stay in memory at full size; the GPU copy
// is reduced by the texture limit (each step halves width and height) and is
// rebuilt when the limit changes. Names not registered are loaded on first
// use from the sprite folder as "<folder>/<name>" (".png" added when the name
// has no extension); a sprite that fails to load is reported once and then
// drawn as a plain quad.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/render/GlHeaders.h"
#include "engine/render/ImageFile.h"

namespace engine {

class SpriteCache {
public:
    using WarnFn = std::function<void(const std::string&)>;

    SpriteCache() = default;
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    void SetDirectory(const std::string& folder);
    const std::string& directory() const { return directory_; }
    bool Register(const std::string& name, ImageRgba image, std::string& error);
    bool LoadFile(const std::string& name, const std::string& path, std::string& error);
    void SetLimit(int steps) { limit_ = steps < 0 ? 0 : steps; }
    int limit() const { return limit_; }

    // The GL texture for a sprite, or 0 when it cannot be had. Needs a current context.
    GLuint Texture(const std::string& name, const WarnFn& warn);
    // Deletes the GPU copies (they are re-created on demand).
    void ReleaseGpu();

    // The image as uploaded under a limit of `steps` halvings.
    static ImageRgba Reduced(const ImageRgba& image, int steps);

private:
    struct Entry {
        ImageRgba source;
        GLuint texture = 0;
        int uploadedLimit = -1;
        bool failed = false;
    };
    void Upload(Entry& entry);

    std::unordered_map<std::string, Entry> entries_;
    std::string directory_;
    int limit_ = 0;
};

} // namespace engine
