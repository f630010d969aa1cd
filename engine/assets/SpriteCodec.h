/*
 * Lets a content field hold a sprite pointer: reading looks the name up through the read context,
 * and printing turns the pointer back into its name.
 */
#pragma once
// Content fields that name a sprite.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/registry/FieldCodec.h"

namespace engine {

class Sprite;

// Defined out of line because Sprite is only forward declared here.
std::string SpriteNameOf(const Sprite* sprite);

template <>
struct FieldCodec<const Sprite*> {
    static const char* What() { return "a sprite name or null"; }
    static const char* Plural() { return "sprite names"; }
    static void Read(const Sprite*& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // Cleared first, so JSON null replaces an earlier sprite.
        v = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, std::string("expected ") + What());
        v = ctx.FindSprite(j.get<std::string>(), at);
    }
    static std::string Print(const Sprite* v) { return SpriteNameOf(v); }
};

} // namespace engine
