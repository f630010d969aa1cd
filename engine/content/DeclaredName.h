#pragma once
// A content name that code relies on: a sound, a template or a scene it looks up
// by name rather than through a content field. Declare each once, at namespace
// scope next to the code that uses it, and pass the declaration to the lookup
// (Sounds::Find, Resources::Load, SceneManager::LoadScene), so the name checked by
// `fps validate` is the name used:
//
//   const engine::Sounds::Name kExplosionSound{"explosion"};
//   ... engine::Sounds::Find(kExplosionSound) ...
//
// Every declaration links itself into one process-wide list at start-up (no
// allocation); `fps validate` checks that each names an existing file.
#include "engine/core/SourceLocation.h"
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DeclaredName {
public:
    enum class Kind { Sound, Template, Scene };

    DeclaredName(Kind kind, const char* name, SourceLocation where);
    ~DeclaredName();
    DeclaredName(const DeclaredName&) = delete;
    DeclaredName& operator=(const DeclaredName&) = delete;

    Kind kind() const { return kind_; }
    std::string_view name() const { return name_; }
    // "kits/fps/ExplosionDamage.cpp:12", relative to the source tree.
    std::string declaredAt() const;

    // Every live declaration, in no particular order.
    static std::vector<const DeclaredName*> All();
    static const char* KindName(Kind kind);  // "sound", "template", "scene"

private:
    Kind kind_;
    const char* name_;
    const char* file_;
    unsigned line_;
    DeclaredName* prev_ = nullptr;
    DeclaredName* next_ = nullptr;
    static DeclaredName* first_;  // zero-initialised before any declaration runs
};

} // namespace engine
