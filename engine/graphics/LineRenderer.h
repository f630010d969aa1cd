/*
 * Holds the points, widths and colour of a polyline; the indexed accessors are bounds-checked,
 * while positions itself is open to direct change.
 */
#pragma once
// A polyline through world points (shots, aim lines, paths).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class LineRenderer : public Component {
public:
    std::vector<glm::vec3> positions;
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    Color color = Color::White();

    int positionCount() const { return static_cast<int>(positions.size()); }
    // A negative count empties the line. Growing adds points at the world origin, shrinking drops
    // the tail.
    void SetPositionCount(int count) { positions.resize(count > 0 ? static_cast<size_t>(count) : 0u); }
    // Never grows the line: an index outside it is ignored, so SetPositionCount has to come first.
    void SetPosition(int index, const glm::vec3& p) {
        if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
    }
    glm::vec3 GetPosition(int index) const {
        return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : glm::vec3(0.0f);
    }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<LineRenderer>& t);
};

} // namespace engine
