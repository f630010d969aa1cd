/*
 * Reads and prints content fields that hold a TemplateRef, resolving the path through the read
 * context.
 */
#pragma once
// Content fields that name a template by resource path.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/registry/FieldCodec.h"

namespace engine {

class Template;

std::string TemplatePathOf(const Template* tmpl);

template <>
struct FieldCodec<TemplateRef> {
    static const char* What() { return "a template resource path or null"; }
    static const char* Plural() { return "template resource paths"; }
    static void Read(TemplateRef& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // Reset first, so an explicit null clears a value the field already had.
        v = {};
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, std::string("expected ") + What());
        v.path = j.get<std::string>();
        // Resolved at once, not deferred: a template is not one of the objects being built.
        v.tmpl = ctx.FindTemplate(v.path, at);
    }
    static std::string Print(const TemplateRef& v) { return v.tmpl ? v.path : "null"; }
};

} // namespace engine
