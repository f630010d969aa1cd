/*
 * Loads a clip's samples on first request and shares the cached result with later callers.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/WavFile.h"
#include "engine/core/Debug.h"

namespace engine {

std::shared_ptr<const WavData> AudioClip::Data() const {
    if (!tried_ && !path_.empty()) {
        // Set before loading, so a failed file is not retried. Clips without a path skip this and
        // return null.
        tried_ = true;
        auto data = std::make_shared<WavData>();
        std::string error;
        if (WavFile::Load(path_, *data, error)) data_ = std::move(data);
        else Debug::LogError("sound " + name_ + ": " + error);
    }
    return data_;
}

} // namespace engine
