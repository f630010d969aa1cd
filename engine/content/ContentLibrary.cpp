#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/WavFile.h"
#include "engine/core/ColorCodec.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/FieldCodec.h"

namespace fs = std::filesystem;

namespace engine {

ContentLibrary::ContentLibrary(std::string dir) : dir_(std::move(dir)) {}

bool ContentLibrary::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.'))
                return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::string ContentLibrary::TemplateFile(std::string_view p) const {
    return dir_ + "/resources/" + std::string(p) + ".json";
}
std::string ContentLibrary::SceneFile(std::string_view n) const { return dir_ + "/scenes/" + std::string(n) + ".json"; }

nlohmann::json ContentLibrary::ParseFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        size_t cut = what.find("parse error");
        throw ContentError(file + ": malformed JSON at line " + std::to_string(line) + ", column " +
                           std::to_string(column) + ": " + (cut == std::string::npos ? what : what.substr(cut)));
    }
}

const Template* ContentLibrary::Find(std::string_view name, bool scene) {
    if (!HasContent()) return nullptr;
    std::string key = (scene ? "scene:" : "resource:") + std::string(name);
    auto it = templates_.find(key);
    if (it != templates_.end()) return it->second.get();
    if (!IsSafeName(name))
        throw ContentError(std::string(scene ? "scene" : "template") + " name \"" + std::string(name) +
                           "\" is not a plain relative path");
    std::string file = scene ? SceneFile(name) : TemplateFile(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    auto t = std::make_unique<Template>(std::string(name), file, ParseFile(file), scene);
    const Template* raw = t.get();
    templates_.emplace(key, std::move(t));
    return raw;
}

const Template* ContentLibrary::FindTemplate(std::string_view p) { return Find(p, false); }
const Template* ContentLibrary::FindScene(std::string_view n) { return Find(n, true); }

void ContentLibrary::LoadSprites() {
    spritesLoaded_ = true;
    if (!HasContent()) return;
    std::string file = dir_ + "/sprites/sprites.json";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
    nlohmann::json doc = ParseFile(file);
    if (!doc.is_object()) throw ContentError(file + ": /: expected an object of sprite names");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& entry = it.value();
        std::string where = file + ": /" + it.key();
        if (!entry.is_object()) throw ContentError(where + ": expected an object with \"file\" and/or \"color\"");
        std::string png;
        Color color = Color::White();
        for (auto f = entry.begin(); f != entry.end(); ++f) {
            if (f.key() == "file" && f.value().is_string()) png = f.value().get<std::string>();
            else if (f.key() == "color") {
                if (!ParseColor(f.value(), color))
                    throw ContentError(where + "/color: expected " + FieldCodec<Color>::What());
            } else {
                throw ContentError(where + "/" + f.key() + ": unknown sprite field (expected \"file\" or \"color\")");
            }
        }
        if (!png.empty() && (!IsSafeName(png) || !fs::is_regular_file(dir_ + "/sprites/" + png, ec)))
            throw ContentError(where + "/file: no picture \"" + png + "\" in " + dir_ + "/sprites");
        sprites_[it.key()] = std::make_unique<Sprite>(it.key(), png, color);
    }
}

const Sprite* ContentLibrary::FindSprite(std::string_view name) {
    if (!spritesLoaded_) LoadSprites();
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : it->second.get();
}

const AudioClip* ContentLibrary::FindClip(std::string_view name) {
    auto it = clips_.find(std::string(name));
    if (it != clips_.end()) return it->second.get();
    if (!HasContent() || !IsSafeName(name)) return nullptr;
    std::string file = dir_ + "/sounds/" + std::string(name) + ".wav";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    double length = 0.0;
    std::string error;
    if (!WavFile::ReadLength(file, length, error)) throw ContentError(file + ": " + error);
    auto clip = std::make_unique<AudioClip>(std::string(name), file, length);
    const AudioClip* raw = clip.get();
    clips_.emplace(std::string(name), std::move(clip));
    return raw;
}

const AudioClip* ContentLibrary::AddClip(std::unique_ptr<AudioClip> clip) {
    const AudioClip* raw = clip.get();
    clips_[clip->name()] = std::move(clip);
    return raw;
}

const nlohmann::json& ContentLibrary::settings() {
    if (!settingsLoaded_) {
        settingsLoaded_ = true;
        settings_ = nlohmann::json::object();
        std::string file = dir_ + "/settings.json";
        std::error_code ec;
        if (HasContent() && fs::is_regular_file(file, ec)) {
            settings_ = ParseFile(file);
            if (!settings_.is_object()) throw ContentError(file + ": /: expected an object of settings");
        }
    }
    return settings_;
}

std::string ContentLibrary::Setting(std::string_view key, std::string_view fallback) {
    const auto& s = settings();
    auto it = s.find(std::string(key));
    if (it == s.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

namespace {
std::vector<std::string> ListJson(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::string rel = fs::relative(it->path(), root).generic_string();
        out.push_back(rel.substr(0, rel.size() - 5));
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

std::vector<std::string> ContentLibrary::SceneNames() const { return ListJson(dir_ + "/scenes"); }
std::vector<std::string> ContentLibrary::ResourcePaths() const { return ListJson(dir_ + "/resources"); }

} // namespace engine
