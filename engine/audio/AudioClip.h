#pragma once
// A sound asset: a WAV file under content/sounds. Its length is read from the header
// when the clip is first referenced; samples are decoded only when it is played.
#include <memory>
#include <string>

namespace engine {

struct WavData;

class AudioClip {
public:
    AudioClip(std::string name, std::string path, double length) : name_(std::move(name)), path_(std::move(path)), length_(length) {}
    // For clips made in code (tests): a name and a length only.
    static std::unique_ptr<AudioClip> Silent(std::string name, double length) {
        return std::make_unique<AudioClip>(std::move(name), std::string(), length);
    }

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    double length() const { return length_; }
    // Decoded samples, or null when the file cannot be decoded (reported once).
    std::shared_ptr<const WavData> Data() const;

private:
    std::string name_;
    std::string path_;
    double length_;
    mutable std::shared_ptr<const WavData> data_;
    mutable bool tried_ = false;
};

} // namespace engine
