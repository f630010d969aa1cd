/*
 * Follows the parent links from the innermost node to the root and writes them in reverse as a
 * pointer string, so every parent must still be alive.
 */
#include "engine/registry/JsonPath.h"

#include <vector>

namespace engine {

std::string JsonPath::ToPointer() const {
    std::vector<const JsonPath*> chain;
    for (const JsonPath* p = this; p; p = p->parent)
        if (p->index >= 0 || !p->key.empty()) chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out.push_back('/');
        if ((*it)->index >= 0) {
            out += std::to_string((*it)->index);
        } else {
            // The key a/b~c becomes a~1b~0c, which keeps its slash from looking like a separator.
            for (char c : (*it)->key) {
                if (c == '~') out += "~0";
                else if (c == '/') out += "~1";
                else out.push_back(c);
            }
        }
    }
    return out.empty() ? std::string("/") : out;
}

} // namespace engine
