/*
 * Picks a promoted app at random by weight and tells whether an entry can be shown. Choose looks
 * at the weights alone, so its callers first test the result for -1 and then ask IsShowable.
 */
#include "game/ads/CustomAdsData.h"

#include "engine/assets/SpriteCodec.h"
#include <algorithm>

#include "engine/random/Random.h"
#include "engine/registry/TypeBuilder.h"

namespace game {

void CustomAdsData::Reflect(engine::TypeBuilder<CustomAdsData>& t) {
    t.Name("CustomAdsData")
        .Field("gameSourceImage", &CustomAdsData::gameSourceImage)
        .Field("urlGameLink", &CustomAdsData::urlGameLink)
        .Field("priorityToShow", &CustomAdsData::priorityToShow);
}

bool CustomAdsData::IsShowable() const {
    const bool web = urlGameLink.rfind("https://", 0) == 0 || urlGameLink.rfind("http://", 0) == 0;
    return gameSourceImage != nullptr && web;
}

int CustomAdsData::Choose(const std::vector<CustomAdsData>& entries) {
    if (entries.empty()) return -1;
    long long sum = 0;
    for (const CustomAdsData& e : entries) sum += e.priorityToShow;
    // With weights 100 and 50, r runs from 0 to 149: 100 reaches 0 at the first entry, while 101
    // leaves 1 and goes on to the second. The cap keeps the cast to int in range.
    long long r = sum > 0 ? engine::SideRandom::Range(0, static_cast<int>(std::min<long long>(sum, 0x7fffffff))) : 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        r -= entries[i].priorityToShow;
        if (r <= 0) return static_cast<int>(i);
    }
    // Only negative weights let r stay above 0: nothing is chosen.
    return -1;
}

} // namespace game
