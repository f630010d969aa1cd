#pragma once
// One promoted app of our own publisher: its picture, its store link and its weight
// in the random choice of the cross-promotion ads.
#include <string>
#include <vector>

#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Sprite;
}

namespace game {

struct CustomAdsData {
    const engine::Sprite* gameSourceImage = nullptr;
    std::string urlGameLink;
    int priorityToShow = 100;

    // The weighted choice of both cross-promotion forms: r is drawn from 0 to
    // sum - 1 (0 for a sum of 0) and the weights are taken off it in list order; the
    // first entry where r reaches 0 or below is chosen. -1 for an empty list.
    static int Choose(const std::vector<CustomAdsData>& entries);
    // A picture and an http(s) link: an entry without them is not shown.
    bool IsShowable() const;

    static void Reflect(engine::TypeBuilder<CustomAdsData>& t);
};

} // namespace game
