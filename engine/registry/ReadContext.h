#pragma once
// What field readers need while a content file is loaded: error reporting with the
// JSON path, deferred reference resolution (phase two) and asset lookups.
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "engine/registry/JsonPath.h"

namespace engine {

class GameObject;
class Template;
class Sprite;
class AudioClip;

class ReadContext {
public:
    virtual ~ReadContext() = default;

    [[noreturn]] void Fail(const JsonPath& where, std::string_view what) const {
        FailAt(where.ToPointer(), what);
        std::abort();  // FailAt always throws
    }
    [[noreturn]] virtual void FailAt(const std::string& pointer, std::string_view what) const = 0;
    // Runs after every object of the file exists.
    virtual void Defer(std::function<void()> fixup) = 0;
    // Phase two: an object of this file by its path from a root ("Canvas/Panel").
    virtual GameObject* FindObject(std::string_view path) const = 0;
    virtual const Template* FindTemplate(std::string_view resourcePath, const JsonPath& where) = 0;
    virtual const Sprite* FindSprite(std::string_view name, const JsonPath& where) = 0;
    virtual const AudioClip* FindClip(std::string_view name, const JsonPath& where) = 0;
};

} // namespace engine
