/*
 * Turns waypoints into a list of sample points with the running length at each, and answers
 * position and direction queries from that list. Build fills the arrays in step: samples_[i] lies
 * at distances_[i], and waypoint w is sample w * kSamplesPerSegment. The queries clamp the
 * distance, find its span by binary search and work inside that span, so travel stays even however
 * unevenly the waypoints are spaced. They rely on Build leaving either no samples or at least 17.
 */
#include "kits/paths/SplinePath.h"

#include <algorithm>

namespace kits {

namespace {

// Uniform Catmull-Rom between p1 and p2.
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    // t = 0 gives p1 and t = 1 gives p2. The slope at p1 is (p2 - p0) / 2, which the segment
    // before it shares, so the joins are smooth.
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

} // namespace

void SplinePath::Clear() {
    samples_.clear();
    distances_.clear();
    waypointDistance_.clear();
    closed_ = false;
}

void SplinePath::Build(const std::vector<glm::vec3>& points, bool closed) {
    Clear();
    const int n = static_cast<int>(points.size());
    if (n < 2) return;
    closed_ = closed;
    const bool straight = n == 2;
    // Four points make 3 segments when open and 4 when closed, the last one running from point 3
    // back to point 0.
    const int segments = closed ? n : n - 1;
    // Control point i, extended past the ends of an open path by mirroring the
    // neighbouring segment, so the curve leaves the ends without bending back.
    auto control = [&](int i) -> glm::vec3 {
        // The second modulo brings negative indexes into range: with n = 4, i = -1 gives 3 and i =
        // 5 gives 1.
        if (closed) return points[static_cast<size_t>(((i % n) + n) % n)];
        if (i < 0) return 2.0f * points[0] - points[1];
        if (i >= n) return 2.0f * points[static_cast<size_t>(n - 1)] - points[static_cast<size_t>(n - 2)];
        return points[static_cast<size_t>(i)];
    };

    samples_.reserve(static_cast<size_t>(segments * kSamplesPerSegment + 1));
    distances_.reserve(samples_.capacity());
    waypointDistance_.reserve(static_cast<size_t>(segments + 1));
    samples_.push_back(points[0]);
    distances_.push_back(0.0f);
    waypointDistance_.push_back(0.0f);
    for (int s = 0; s < segments; ++s) {
        const glm::vec3 p0 = control(s - 1), p1 = control(s), p2 = control(s + 1), p3 = control(s + 2);
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const float t = static_cast<float>(k) / kSamplesPerSegment;
            // The segment's last sample is its end point exactly.
            const glm::vec3 p = k == kSamplesPerSegment ? p2 : straight ? p1 + (p2 - p1) * t : CatmullRom(p0, p1, p2, p3, t);
            // Must come before the new sample is pushed, while samples_.back() is still the
            // previous one.
            distances_.push_back(distances_.back() + glm::distance(samples_.back(), p));
            samples_.push_back(p);
        }
        waypointDistance_.push_back(distances_.back());
    }
}

size_t SplinePath::SampleBefore(float distance) const {
    // The last sample at or before `distance`, kept below the final sample.
    auto it = std::upper_bound(distances_.begin(), distances_.end(), distance);
    size_t i = it == distances_.begin() ? 0 : static_cast<size_t>(it - distances_.begin()) - 1;
    // At distance == length() the search gives the last sample; the cap keeps i + 1 valid for the
    // callers. With no samples the subtraction would wrap, so callers test for that first.
    return std::min(i, samples_.size() - 2);
}

glm::vec3 SplinePath::PointAt(float distance) const {
    if (samples_.empty()) return glm::vec3(0.0f);
    distance = std::clamp(distance, 0.0f, length());
    const size_t i = SampleBefore(distance);
    const float span = distances_[i + 1] - distances_[i];
    // Repeated waypoints give spans of zero length, which must not be divided by.
    const float t = span > 0.0f ? (distance - distances_[i]) / span : 0.0f;
    return samples_[i] + (samples_[i + 1] - samples_[i]) * t;
}

glm::vec3 SplinePath::DirectionAt(float distance) const {
    if (samples_.empty()) return glm::vec3(0.0f, 0.0f, 1.0f);
    size_t i = SampleBefore(std::clamp(distance, 0.0f, length()));
    // Skip zero-length spans (repeated points) to find a usable direction.
    for (size_t j = i; j + 1 < samples_.size(); ++j) {
        const glm::vec3 d = samples_[j + 1] - samples_[j];
        if (glm::dot(d, d) > 1e-12f) return glm::normalize(d);
    }
    // Nothing usable lies ahead, as when the path ends in repeated points, so search from i down
    // to 0 for the last real direction.
    for (size_t j = i + 1; j-- > 0;) {
        const glm::vec3 d = samples_[j + 1] - samples_[j];
        if (glm::dot(d, d) > 1e-12f) return glm::normalize(d);
    }
    return glm::vec3(0.0f, 0.0f, 1.0f);
}

} // namespace kits
