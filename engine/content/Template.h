#pragma once
// A parsed content file: a scene or a resource template. Parsed once and cached;
// every instantiation builds fresh objects from it.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Template {
public:
    Template(std::string name, std::string file, nlohmann::json doc, bool isScene)
        : name_(std::move(name)), file_(std::move(file)), doc_(std::move(doc)), isScene_(isScene) {}
    const std::string& name() const { return name_; }  // resource path or scene name
    const std::string& file() const { return file_; }  // path of the file, for messages
    const nlohmann::json& doc() const { return doc_; }
    bool isScene() const { return isScene_; }

private:
    std::string name_;
    std::string file_;
    nlohmann::json doc_;
    bool isScene_;
};

} // namespace engine
