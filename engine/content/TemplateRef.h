#pragma once
// A field that names a template by resource path ("PrefabUI/PausePanel").
#include <string>

namespace engine {

class Template;

struct TemplateRef {
    const Template* tmpl = nullptr;
    std::string path;
    explicit operator bool() const { return tmpl != nullptr; }
};

} // namespace engine
