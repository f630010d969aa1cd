/*
 * Lets a content field hold a clip pointer: reading resolves the name through the read context,
 * and printing writes the clip's name back out.
 */
#pragma once
// Content fields that name a sound.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/registry/FieldCodec.h"

namespace engine {

class AudioClip;

// Defined out of line because AudioClip is only forward declared here.
std::string ClipNameOf(const AudioClip* clip);

template <>
struct FieldCodec<const AudioClip*> {
    static const char* What() { return "a sound name or null"; }
    static const char* Plural() { return "sound names"; }
    static void Read(const AudioClip*& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // Cleared first, so JSON null replaces an earlier clip.
        v = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, std::string("expected ") + What());
        v = ctx.FindClip(j.get<std::string>(), at);
    }
    static std::string Print(const AudioClip* v) { return ClipNameOf(v); }
};

} // namespace engine
