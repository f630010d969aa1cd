#pragma once
// Builds the objects of one content file in two phases: create every object and
// component and read their fields, then resolve references between them. The result
// is a detached hierarchy with no lifecycle run yet; on any error nothing is left.
//
// An object may be built from a resource template ("template": "Blocks/Crate"): the
// template's root is built with its own references resolved inside it, then the
// object's other keys apply on top of it: name (default: the root's name), tag,
// layer, active, each transform part given; a component of a type the root already
// has sets the given fields on the root's first one of that type, any other
// component is added, and children are added after the template's own. Its
// "descendants" change objects below the template's root the same way: each entry
// names one by its path from the root ("path": "Arm/Hand") and gives components
// (overriding or added) and children (added). A template that includes itself,
// directly or through others, is an error.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/registry/ReadContext.h"

namespace engine {

class ContentLibrary;
class GameObject;
class Template;

class ContentLoader : public ReadContext {
public:
    ContentLoader(ContentLibrary& library, const Template& file);
    // A loader for a template included by another file (`outer` is building it).
    ContentLoader(ContentLibrary& library, const Template& file, const ContentLoader& outer);

    // Detached roots of the file (exactly one for a resource template).
    std::vector<GameObject*> Build();
    // Moves every component of the detached object `from` onto the live object `to`
    // and runs their lifecycle there as AddComponent does.
    static void MoveComponents(GameObject& from, GameObject& to);

    [[noreturn]] void FailAt(const std::string& pointer, std::string_view what) const override;
    void Defer(std::function<void()> fixup) override { fixups_.push_back(std::move(fixup)); }
    GameObject* FindObject(std::string_view path) const override;
    const Template* FindTemplate(std::string_view resourcePath, const JsonPath& where) override;
    const Sprite* FindSprite(std::string_view name, const JsonPath& where) override;
    const AudioClip* FindClip(std::string_view name, const JsonPath& where) override;

private:
    GameObject* BuildObject(const nlohmann::json& j, const JsonPath& at, GameObject* parent);
    GameObject* BuildFromTemplate(const nlohmann::json& j, const JsonPath& at);
    bool Including(const Template& t) const;
    void BuildComponent(GameObject& owner, const nlohmann::json& j, const JsonPath& at, bool overrides);
    void ChangeDescendant(GameObject& root, const nlohmann::json& j, const JsonPath& at);
    void ReadTransform(GameObject& owner, const nlohmann::json& j, const JsonPath& at);

    ContentLibrary& library_;
    const Template& file_;
    std::vector<std::function<void()>> fixups_;
    std::vector<GameObject*> roots_;
    size_t objectCount_ = 0;
    const ContentLoader* outer_ = nullptr;  // the loader that includes this file
};

} // namespace engine
