#pragma once
// Walks the components of one type in a content file as written, with the JSON path
// of each, for validate checks that report file and path. The object carrying the
// component comes along: an object built from a template ("template"), or an object of
// a template changed through "descendants" ("path"), may leave out fields the template
// sets. It also walks the objects of a file as written, and the files validate reads.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class ContentLibrary;
class Template;
}

namespace app {

class ComponentWalker {
public:
    using Visit = std::function<void(const nlohmann::json& component, const std::string& at)>;
    using VisitWithOwner =
        std::function<void(const nlohmann::json& owner, const nlohmann::json& component, const std::string& at)>;

    // Every component of `type` in the file (roots, their children and descendants),
    // with its path; a null `type` visits components of any type.
    static void ForEach(const engine::Template& file, const char* type, const Visit& visit);
    static void ForEach(const engine::Template& file, const char* type, const VisitWithOwner& visit);
    static void ForEachAny(const engine::Template& file, const Visit& visit);

    // A field of a record as written when it is of the expected kind, else empty or
    // false (also when the record is not an object): the checks read files that may be
    // wrong, and such a file's own errors are reported where it is built.
    static std::string Text(const nlohmann::json& record, const char* key);
    static bool Flag(const nlohmann::json& record, const char* key);

    // The file's root objects (its "objects" array), or null.
    static const nlohmann::json* Roots(const engine::Template& file);
    // Its first root object (a template's one root), or null.
    static const nlohmann::json* Root(const engine::Template& file);

    using VisitObject = std::function<void(const nlohmann::json& object, const std::string& at)>;
    // Every object of the file as written: each root, then its children, depth first,
    // with its path. Changes through "descendants" are not objects of their own.
    static void ForEachObject(const engine::Template& file, const VisitObject& visit);

    using VisitFile = std::function<void(const engine::Template& file, const std::string& resource)>;
    // Every scene named, then every resource template (`resource` is its path, empty
    // for a scene). Files that cannot be read are skipped: the validator's own pass
    // reports them.
    static void ForEachFile(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                            const std::vector<std::string>& resources, const VisitFile& visit);
};

} // namespace app
