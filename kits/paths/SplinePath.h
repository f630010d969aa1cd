#pragma once
// A curve through waypoints, measured by length so it can be followed at a steady
// speed: a Catmull-Rom spline through three or more points, straight lines between
// two. A closed path runs from the last point back to the first. The curve is
// sampled once when built; following it is then a walk along the samples.
#include <vector>

#include <glm/glm.hpp>

namespace kits {

class SplinePath {
public:
    static constexpr int kSamplesPerSegment = 16;

    // Replaces the path. Needs at least two points; fewer leave it empty.
    void Build(const std::vector<glm::vec3>& points, bool closed);
    void Clear();

    bool empty() const { return samples_.empty(); }
    bool closed() const { return closed_; }
    float length() const { return distances_.empty() ? 0.0f : distances_.back(); }
    // Waypoints on the curve: the points given, and for a closed path the first
    // point again at the end (index = point count), at distance length().
    int waypointCount() const { return static_cast<int>(waypointDistance_.size()); }
    float WaypointDistance(int index) const { return waypointDistance_[static_cast<size_t>(index)]; }

    // The point at a distance along the path (clamped to 0..length) and the unit
    // direction of travel there.
    glm::vec3 PointAt(float distance) const;
    glm::vec3 DirectionAt(float distance) const;

private:
    size_t SampleBefore(float distance) const;

    std::vector<glm::vec3> samples_;
    std::vector<float> distances_;         // along the curve, one per sample
    std::vector<float> waypointDistance_;  // one per waypoint
    bool closed_ = false;
};

} // namespace kits
