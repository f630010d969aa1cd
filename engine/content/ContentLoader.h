#pragma once
// Builds the objects of one content file in two phases: create every object and
// component and read their fields, then resolve references between them. The result
// is a detached hierarchy with no lifecycle run yet; on any error nothing is left.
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

    // Detached roots of the file (exactly one for a resource template).
    std::vector<GameObject*> Build();

    [[noreturn]] void FailAt(const std::string& pointer, std::string_view what) const override;
    void Defer(std::function<void()> fixup) override { fixups_.push_back(std::move(fixup)); }
    GameObject* FindObject(std::string_view path) const override;
    const Template* FindTemplate(std::string_view resourcePath, const JsonPath& where) override;
    const Sprite* FindSprite(std::string_view name, const JsonPath& where) override;
    const AudioClip* FindClip(std::string_view name, const JsonPath& where) override;

private:
    GameObject* BuildObject(const nlohmann::json& j, const JsonPath& at, GameObject* parent);
    void BuildComponent(GameObject& owner, const nlohmann::json& j, const JsonPath& at);
    void ReadTransform(GameObject& owner, const nlohmann::json& j, const JsonPath& at);

    ContentLibrary& library_;
    const Template& file_;
    std::vector<std::function<void()>> fixups_;
    std::vector<GameObject*> roots_;
    size_t objectCount_ = 0;
};

} // namespace engine
