/*
 * Keeps every live declaration on an intrusive doubly linked list: the constructor links an object
 * in, the destructor unlinks it, and All copies out what is linked at that moment. Paths are
 * shortened only when a declaration's place is asked for.
 */
#include "engine/content/DeclaredName.h"

namespace engine {

DeclaredName* DeclaredName::first_ = nullptr;

DeclaredName::DeclaredName(Kind kind, const char* name, SourceLocation where)
    : kind_(kind), name_(name), file_(where.file_name()), line_(where.line()), next_(first_) {
    // New declarations go in at the head, so All lists the latest constructed first.
    if (first_) first_->prev_ = this;
    first_ = this;
}

DeclaredName::~DeclaredName() {
    // Without a predecessor this is the head, so the head itself must move on.
    if (prev_) prev_->next_ = next_;
    else first_ = next_;
    if (next_) next_->prev_ = prev_;
}

std::string DeclaredName::declaredAt() const {
    // This file's own path tells where the source tree starts.
    static const std::string_view root = [] {
        std::string_view self = SourceLocation::current().file_name();
        constexpr std::string_view tail = "engine/content/DeclaredName.cpp";
        // A self path of "/src/engine/content/DeclaredName.cpp" gives the root "/src/"; any other
        // ending gives an empty root, and paths are then printed whole.
        return self.size() >= tail.size() && self.substr(self.size() - tail.size()) == tail
                   ? self.substr(0, self.size() - tail.size())
                   : std::string_view{};
    }();
    std::string_view file = file_;
    if (!root.empty() && file.substr(0, root.size()) == root) file.remove_prefix(root.size());
    return std::string(file) + ":" + std::to_string(line_);
}

std::vector<const DeclaredName*> DeclaredName::All() {
    std::vector<const DeclaredName*> out;
    for (const DeclaredName* d = first_; d; d = d->next_) out.push_back(d);
    return out;
}

const char* DeclaredName::KindName(Kind kind) {
    switch (kind) {
    case Kind::Sound: return "sound";
    case Kind::Template: return "template";
    case Kind::Scene: return "scene";
    }
    return "name";
}

} // namespace engine
