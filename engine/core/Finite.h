#pragma once
// Whether every component of a vector is a finite number (no NaN, no infinity).
#include <cmath>

#include <glm/glm.hpp>

namespace engine {

inline bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace engine
