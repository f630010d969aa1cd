/*
 * Looks up scenes, templates, sprites, sounds and settings under one folder and keeps what it has
 * loaded, so a repeated lookup returns the same object. Scenes, templates and clips are loaded one
 * at a time on request; the sprite list and the settings are read whole on first use, and a
 * ContentError from that read is stored and thrown again by later lookups. JSON goes through
 * ParseFile, which applies the size and depth limits and turns a parse failure into a ContentError
 * that names the place. Names must pass IsSafeName before a path built from them is opened.
 */
#include "engine/content/ContentLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/WavFile.h"
#include "engine/content/Template.h"
#include "engine/core/ColorCodec.h"
#include "engine/registry/ContentError.h"
#include "engine/registry/FieldCodec.h"

namespace fs = std::filesystem;

namespace engine {

ContentLibrary::ContentLibrary(std::string dir) : dir_(std::move(dir)) {}
// Defined here because the header only forward-declares Template and json, and unique_ptr needs
// the complete types to delete them.
ContentLibrary::~ContentLibrary() = default;

// Splits the name at each slash and checks every part, so "ui/Main Menu" passes while "../x",
// "a//b" and "/a" fail. Backslash and colon are outside the allowed set, which also rules out
// Windows separators and drive letters.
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

namespace {

// Line and column (from 1) of the byte the parser stopped at (`position` counts from 1).
std::string LineAndColumn(const std::string& text, size_t position) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's own explanation without its "[json.exception...] parse error at ...:" prefix.
std::string ParserReason(const std::string& what) {
    std::string reason = what;
    // Two cuts, each made only when its text is there: a syntax error loses the bracketed tag and
    // the "parse error at ...: " part, while a number overflow has only the tag to lose.
    if (reason.rfind("[json.exception.", 0) == 0) {
        size_t close = reason.find("] ");
        if (close != std::string::npos) reason = reason.substr(close + 2);
    }
    if (reason.rfind("parse error", 0) == 0) {
        size_t colon = reason.find(": ");
        if (colon != std::string::npos) reason = reason.substr(colon + 2);
    }
    return reason;
}

// Builds the document like nlohmann's own parser, but stops at the first error with
// its byte position (also for numbers that overflow a double, which the plain parser
// throws without one) and refuses nesting deeper than the limit, keeping the JSON
// pointer of where it is so that error names the place.
class BoundedParse {
public:
    using json = nlohmann::json;
    explicit BoundedParse(json& out) : dom_(out, false) {}

    // A handler that returns false makes sax_parse stop and return false. Each handler therefore
    // counts the value first, then passes on the builder's answer.
    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(json::string_t& v) { return Value() && dom_.string(v); }
    bool binary(json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool key(json::string_t& k) {
        // A key arrives only inside an open object, so path_ has a last level here. Overwriting
        // its key makes Pointer name the member being read.
        path_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        path_.pop_back();
        return dom_.end_object();
    }
    bool end_array() {
        path_.pop_back();
        return dom_.end_array();
    }
    // Keeps the error for ParseFile to word. The parser does not call this when Open refuses a
    // level, so tooDeep() tells the two failures apart.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        errorPosition_ = position;
        error_ = e.what();
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    size_t errorPosition() const { return errorPosition_; }
    const std::string& error() const { return error_; }
    // Joins the open levels into a JSON pointer: if the inner array of {"a":[1,[2]]} were refused,
    // the result would be /a/1. A ~ or / inside a key is escaped, so it cannot be taken for a
    // separator.
    std::string Pointer() const {
        std::string out;
        for (const Level& l : path_) {
            out.push_back('/');
            if (l.array) {
                out += std::to_string(l.index);
            } else {
                for (char c : l.key) {
                    if (c == '~') out += "~0";
                    else if (c == '/') out += "~1";
                    else out.push_back(c);
                }
            }
        }
        return out.empty() ? std::string("/") : out;
    }

private:
    struct Level {
        bool array = false;
        // Starts at -1 because Value moves it on before the element is handled, which gives the
        // first element index 0.
        long index = -1;
        std::string key;
    };
    // Every value inside an array moves that array's index on.
    bool Value() {
        if (!path_.empty() && path_.back().array) ++path_.back().index;
        return true;
    }
    bool Open(bool array) {
        // A container is itself an element of the array around it, so it is counted before the
        // depth check; the pointer then names the refused container.
        Value();
        // With a limit of 64, the 64th nested container still opens and the 65th is refused.
        if (path_.size() >= ContentLibrary::kMaxJsonDepth) {
            tooDeep_ = true;
            return false;
        }
        path_.push_back(Level{array, -1, {}});
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Level> path_;
    bool tooDeep_ = false;
    size_t errorPosition_ = 0;
    std::string error_;
};

} // namespace

nlohmann::json ContentLibrary::ParseFile(const std::string& file) {
    std::error_code ec;
    // A missing file passes this test and fails at the open below; a folder is stopped here.
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) throw ContentError(file + ": not a regular file");
    const auto size = fs::file_size(file, ec);
    // Checked before reading, so an oversized file is not pulled into memory first. When the size
    // cannot be found, ec is set and the check on the text below decides.
    if (!ec && size > kMaxFileBytes)
        throw ContentError(file + ": " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(kMaxFileBytes >> 20) + " MiB a content file may have");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file + ": cannot be read");
    std::string text;
    text.reserve(ec ? 0 : static_cast<size_t>(size));
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw ContentError(file + ": cannot be read");
    if (text.size() > kMaxFileBytes)  // not a regular file that reported its size
        throw ContentError(file + ": more than the " + std::to_string(kMaxFileBytes >> 20) +
                           " MiB a content file may have");
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw ContentError(file + ": empty file (expected a JSON object)");

    nlohmann::json doc;
    BoundedParse sax(doc);
    // The parser also treats text after the closing brace as an error, so doc is returned only
    // when the whole file is one JSON value.
    if (nlohmann::json::sax_parse(text, &sax)) return doc;
    if (sax.tooDeep())
        throw ContentError(file + ": " + sax.Pointer() + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                           " levels");
    throw ContentError(file + ": malformed JSON at " + LineAndColumn(text, sax.errorPosition()) + ": " +
                       ParserReason(sax.error()));
}

// Shared by scenes and templates; the key prefix keeps a scene and a template of the same name
// apart in one cache. The pointer stays valid as the map grows because the map holds unique_ptrs.
// A missing file is not remembered, so a file added later is found by the next call.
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
    // ParseFile may throw; nothing has been cached by then, so the next lookup reads the file
    // again.
    auto t = std::make_unique<Template>(std::string(name), file, ParseFile(file), scene);
    const Template* raw = t.get();
    templates_.emplace(key, std::move(t));
    return raw;
}

const Template* ContentLibrary::FindTemplate(std::string_view p) { return Find(p, false); }
const Template* ContentLibrary::FindScene(std::string_view n) { return Find(n, true); }

void ContentLibrary::LoadSprites() {
    // Set before any work, so a broken list is read once and its stored error answers later
    // lookups.
    spritesLoaded_ = true;
    if (!HasContent()) return;
    std::string file = dir_ + "/sprites/sprites.json";
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    try {
        nlohmann::json doc = ParseFile(file);
        if (!doc.is_object()) throw ContentError(file + ": /: expected an object of sprite names");
        // Filled on the side and moved into sprites_ only after the last entry has passed, so one
        // bad entry leaves no partial list behind.
        std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const auto& entry = it.value();
            std::string where = file + ": " + JsonPath{}.Child(it.key()).ToPointer();
            if (!entry.is_object()) throw ContentError(where + ": expected an object with \"file\" and/or \"color\"");
            std::string png;
            Color color = Color::White();
            for (auto f = entry.begin(); f != entry.end(); ++f) {
                if (f.key() == "file") {
                    if (!f.value().is_string()) throw ContentError(where + "/file: expected a picture file name");
                    png = f.value().get<std::string>();
                } else if (f.key() == "color") {
                    if (!ParseColor(f.value(), color))
                        throw ContentError(where + "/color: expected " + FieldCodec<Color>::What());
                } else {
                    throw ContentError(where + "/" + f.key() +
                                       ": unknown sprite field (expected \"file\" or \"color\")");
                }
            }
            // An entry without "file", or with an empty one, is allowed and keeps just its color,
            // white by default. A named picture must exist in the sprites folder.
            if (!png.empty() && (!IsSafeName(png) || !fs::is_regular_file(dir_ + "/sprites/" + png, ec)))
                throw ContentError(where + "/file: no picture \"" + png + "\" in " + dir_ + "/sprites");
            sprites[it.key()] = std::make_unique<Sprite>(it.key(), png, color);
        }
        sprites_ = std::move(sprites);
    } catch (const ContentError& e) {
        spritesError_ = e.what();
        throw;
    }
}

const Sprite* ContentLibrary::FindSprite(std::string_view name) {
    if (!spritesLoaded_) LoadSprites();
    if (!spritesError_.empty()) throw ContentError(spritesError_);
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : it->second.get();
}

// The cache is searched before the content folder and the name are checked, so clips from AddClip
// are found without a content folder and under any name. An unsafe name gives null here, where
// Find throws.
const AudioClip* ContentLibrary::FindClip(std::string_view name) {
    auto it = clips_.find(std::string(name));
    if (it != clips_.end()) return it->second.get();
    if (!HasContent() || !IsSafeName(name)) return nullptr;
    std::string file = dir_ + "/sounds/" + std::string(name) + ".wav";
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    double length = 0.0;
    std::string error;
    // Only the length is read at this point; the samples are not decoded.
    if (!WavFile::ReadLength(file, length, error)) throw ContentError(error);  // names the file
    auto clip = std::make_unique<AudioClip>(std::string(name), file, length);
    const AudioClip* raw = clip.get();
    clips_.emplace(std::string(name), std::move(clip));
    return raw;
}

// The clip must not be null, since its name is read. A clip already held under that name is
// replaced.
const AudioClip* ContentLibrary::AddClip(std::unique_ptr<AudioClip> clip) {
    const AudioClip* raw = clip.get();
    // std::move is only a cast here: the clip is handed over by the assignment, after name() has
    // supplied the key. The raw pointer is taken earlier because clip is empty afterwards.
    clips_[clip->name()] = std::move(clip);
    return raw;
}

const nlohmann::json& ContentLibrary::settings() {
    if (!settingsLoaded_) {
        // Set first, so the file is read once even when it is broken. settings_ starts as an empty
        // object, which lets Setting search it when there is no file.
        settingsLoaded_ = true;
        settings_ = std::make_unique<nlohmann::json>(nlohmann::json::object());
        std::string file = SettingsFile();
        std::error_code ec;
        if (HasContent() && fs::exists(file, ec)) {
            try {
                nlohmann::json doc = ParseFile(file);
                if (!doc.is_object()) throw ContentError(file + ": /: expected an object of settings");
                for (auto it = doc.begin(); it != doc.end(); ++it)
                    if (!it.value().is_string())
                        throw ContentError(file + ": " + JsonPath{}.Child(it.key()).ToPointer() + ": expected a string");
                *settings_ = std::move(doc);
            } catch (const ContentError& e) {
                // Stored instead of passed on, so the first call and every later one throw the
                // same message below.
                settingsError_ = e.what();
            }
        }
    }
    if (!settingsError_.empty()) throw ContentError(settingsError_);
    return *settings_;
}

// The fallback stands in only for an absent key; a setting present as "" is returned empty. The
// conversion cannot meet another type because settings() has checked that every value is a string.
std::string ContentLibrary::Setting(std::string_view key, std::string_view fallback) {
    const auto& s = settings();
    auto it = s.find(std::string(key));
    if (it == s.end()) return std::string(fallback);
    return it->get<std::string>();
}

std::string ContentLibrary::FirstScene() {
    std::string name = Setting("firstScene");
    if (name.empty()) return name;
    std::string where = SettingsFile() + ": /firstScene: ";
    // The name is checked before a path is made from it. The scene only has to exist here; its
    // JSON is parsed when FindScene asks for it.
    if (!IsSafeName(name)) throw ContentError(where + "\"" + name + "\" is not a plain scene name");
    std::error_code ec;
    if (!fs::is_regular_file(SceneFile(name), ec))
        throw ContentError(where + "no scene \"" + name + "\" (" + SceneFile(name) + ")");
    return name;
}

namespace {
std::vector<std::string> ListJson(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    // The error_code overloads keep a folder that cannot be opened from throwing; the walk ends
    // and the names gathered so far are returned.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // generic_string uses forward slashes on every platform, the one separator IsSafeName
        // accepts.
        std::string rel = fs::relative(it->path(), root).generic_string();
        // Drops the five characters of ".json": "ui/Menu.json" becomes "ui/Menu", the form the
        // lookups take.
        out.push_back(rel.substr(0, rel.size() - 5));
    }
    // Directory order is unspecified, so sorting gives the same list on every machine.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

std::vector<std::string> ContentLibrary::SceneNames() const { return ListJson(dir_ + "/scenes"); }
std::vector<std::string> ContentLibrary::ResourcePaths() const { return ListJson(dir_ + "/resources"); }

} // namespace engine
