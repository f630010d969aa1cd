/*
 * Maps sprite names to full-size images and creates their GL textures on demand. Texture is the
 * hub: it loads an unknown name from the folder, remembers a failure, and has Upload build or
 * rebuild the GPU copy when none exists or the limit has changed. Register and LoadFile only store
 * pixels, so the upload waits for the next Texture call.
 */
#include "engine/render/SpriteCache.h"

#include <filesystem>

namespace engine {

SpriteCache::~SpriteCache() { ReleaseGpu(); }

void SpriteCache::SetDirectory(const std::string& folder) {
    directory_ = folder;
    // Let sprites that were missing from the old folder be looked up again.
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Failed entries never own a texture, so erasing them needs no GL call. Sprites already
        // loaded stay cached under their names even when the folder changes.
        if (it->second.failed) it = entries_.erase(it);
        else ++it;
    }
}

bool SpriteCache::Register(const std::string& name, ImageRgba image, std::string& error) {
    if (name.empty()) {
        error = "sprite name is empty";
        return false;
    }
    // The buffer must hold exactly four bytes per pixel, so a 2x3 image needs 24; the upload reads
    // that many without checking again.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = "sprite '" + name + "' has no valid RGBA pixels (" + std::to_string(image.width) + "x" +
                std::to_string(image.height) + ", " + std::to_string(image.pixels.size()) + " bytes)";
        return false;
    }
    Entry& entry = entries_[name];
    if (entry.texture != 0) glDeleteTextures(1, &entry.texture);
    // The reset also clears the failed flag, so registering an image revives a name whose file
    // could not be loaded.
    entry = Entry{};
    entry.source = std::move(image);
    return true;
}

bool SpriteCache::LoadFile(const std::string& name, const std::string& path, std::string& error) {
    ImageRgba image;
    if (!ImageFile::Load(path, image, error)) return false;
    return Register(name, std::move(image), error);
}

GLuint SpriteCache::Texture(const std::string& name, const WarnFn& warn) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        Entry entry;
        std::string error;
        if (directory_.empty()) {
            error = "sprite '" + name + "' is not registered and no sprite folder is set";
        } else {
            std::filesystem::path path = std::filesystem::path(directory_) / name;
            if (!path.has_extension()) path += ".png";
            if (!ImageFile::Load(path.string(), entry.source, error)) error = "sprite '" + name + "': " + error;
        }
        if (!error.empty()) {
            entry.failed = true;
            if (warn) warn(error);
        }
        // Failures are stored too; otherwise each later request would touch the disk and warn
        // again.
        it = entries_.emplace(name, std::move(entry)).first;
    }
    Entry& entry = it->second;
    if (entry.failed) return 0;
    if (entry.texture == 0 || entry.uploadedLimit != limit_) Upload(entry);
    return entry.texture;
}

void SpriteCache::Upload(Entry& entry) {
    const ImageRgba reduced = Reduced(entry.source, limit_);
    // An existing texture name is reused, so a limit change replaces the pixels without changing
    // the id.
    if (entry.texture == 0) glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, reduced.width, reduced.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 reduced.pixels.data());
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, without which
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    entry.uploadedLimit = limit_;
}

void SpriteCache::ReleaseGpu() {
    for (auto& [name, entry] : entries_) {
        if (entry.texture != 0) glDeleteTextures(1, &entry.texture);
        entry.texture = 0;
        // The source images stay, so the next Texture call uploads again.
        entry.uploadedLimit = -1;
    }
}

ImageRgba SpriteCache::Reduced(const ImageRgba& image, int steps) {
    ImageRgba out = image;
    // Halving stops early once both sides are down to 1, however many steps remain.
    for (int i = 0; i < steps && (out.width > 1 || out.height > 1); ++i) out = ImageFile::Halve(out);
    return out;
}

} // namespace engine
