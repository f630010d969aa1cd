/*
 * Covers the game's own promotion of other apps: the weighted choice of an entry, the full ad made
 * from that choice, and the banner that rotates through its list. The choice is random, so the
 * tests check counts over many draws or that a result belongs to the list. The tests also replace
 * the lists on the live components to reach the cases where nothing may be shown.
 */
#include "tests/game/ads/AdsTestSupport.h"

#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/ads/CustomAdsData.h"
#include "game/ads/CustomBannerAds.h"

using adstest::AdsWorld;
using game::CustomAdsData;

namespace {

// Builds entries without a picture whose link ends in their index: Weights({100, 0}) gives /0 with
// weight 100 and /1 with weight 0.
std::vector<CustomAdsData> Weights(std::vector<int> w) {
    std::vector<CustomAdsData> out;
    for (size_t i = 0; i < w.size(); ++i) out.push_back(CustomAdsData{nullptr, "https://example.com/" + std::to_string(i), w[i]});
    return out;
}

std::vector<int> Draws(const std::vector<CustomAdsData>& entries, int n) {
    std::vector<int> counts(entries.size() + 1, 0);
    // Choose returns -1 when it picks nothing, so each index is moved up by one and entry 0 is
    // counted in counts[1].
    for (int i = 0; i < n; ++i) ++counts[static_cast<size_t>(CustomAdsData::Choose(entries) + 1)];
    return counts;  // counts[0]: nothing chosen
}

TEST(CustomAdsData, WeightedChoiceFollowsItsRule) {
    AdsWorld w;
    EXPECT_EQ(Draws(Weights({100, 0}), 500), (std::vector<int>{0, 500, 0}));
    const std::vector<int> second = Draws(Weights({0, 100}), 2000);
    EXPECT_EQ(second[0], 0);
    EXPECT_GT(second[1], 0);     // r = 0: about 1 in 100
    // About 20 of the 2000 draws are expected here; a limit of 60 leaves room for chance.
    EXPECT_LT(second[1], 60);
    EXPECT_EQ(second[1] + second[2], 2000);
    EXPECT_EQ(CustomAdsData::Choose({}), -1);
    EXPECT_EQ(Draws(Weights({0, 0}), 50), (std::vector<int>{0, 50, 0}));  // a sum of 0 takes the first
    // Weights that add up to less than 0 choose nothing, unlike a sum of exactly 0.
    EXPECT_EQ(Draws(Weights({-5, -1}), 50), (std::vector<int>{50, 0, 0}));
}

TEST(CustomAdsController, TenFallbackRequestsMakeTenCopiesWithTheChosenApp) {
    AdsWorld w;
    // Requests are not merged: each adds a copy, even while earlier ones are still open.
    for (int i = 0; i < 10; ++i) w.custom->ShowCustomBannerAdIfNoAds();
    w.Frame();
    EXPECT_EQ(w.CustomAdCopies(), 10u);
    game::CustomAdsURL* ad = engine::FindObjectOfType<game::CustomAdsURL>();
    ASSERT_NE(ad, nullptr);
    // Stays false if the link is in no entry; if it is found, the picture must come from that same
    // entry.
    bool known = false;
    for (const CustomAdsData& d : w.custom->adsData)
        if (d.urlGameLink == ad->url) known = ad->graphicImage->sprite() == d.gameSourceImage;
    EXPECT_TRUE(known);
}

TEST(CustomAdsController, TheOpenButtonOpensTheStorePageAndCloses) {
    AdsWorld w;
    w.custom->ShowAd();
    game::CustomAdsURL* ad = engine::FindObjectOfType<game::CustomAdsURL>();
    ASSERT_NE(ad, nullptr);
    // Copied because the ad that owns the string is destroyed before the comparison.
    const std::string url = ad->url;
    EXPECT_EQ(url.rfind("https://play.google.com/store/apps/details?id=", 0), 0u) << url;
    ad->gameObject().transform().Find("InstallButton")->gameObject().GetComponent<engine::Button>()->Press();
    w.Frame();
    EXPECT_EQ(w.engine->services().urls.Opened(), std::vector<std::string>{url});
    EXPECT_EQ(w.CustomAdCopies(), 0u);
}

TEST(CustomAdsController, NothingWithAdsRemovedAnEmptyListOrNoTemplate) {
    {
        // The inner scope ends this world before the next is built; both would take the same
        // directory name and the same service instances.
        AdsWorld w(7, true);
        w.custom->ShowAd();
        w.Frame();
        EXPECT_EQ(w.CustomAdCopies(), 0u);
    }
    AdsWorld w;
    const engine::Sprite* picture = w.custom->adsData[0].gameSourceImage;
    ASSERT_NE(picture, nullptr);
    w.custom->adsData.clear();
    w.custom->ShowAd();
    w.custom->adsData = Weights({1});  // no picture: not shown
    w.custom->ShowAd();
    // The picture is a real one now, so only the link can be the reason for showing nothing. The
    // last step mends the link and takes away the template instead.
    w.custom->adsData = {CustomAdsData{picture, "javascript:alert(1)", 1}};
    w.custom->ShowAd();
    w.custom->adsData[0].urlGameLink = "https://example.com/app";
    w.custom->adsDisplayPrefab = {};
    w.custom->ShowAd();
    w.Frame();
    EXPECT_EQ(w.CustomAdCopies(), 0u);
}

TEST(CustomBannerAds, HiddenWhenCreatedThenShowsAChoiceAndRotatesInRealTime) {
    AdsWorld w;
    engine::GameObject* banner = engine::Instantiate(engine::Resources::Load("PrefabUI/CustomBanner"));
    auto* ads = banner->GetComponent<game::CustomBannerAds>();
    auto* image = banner->GetComponent<engine::Image>();
    // No frame has run yet, so the first banner is chosen during instantiation.
    ASSERT_GE(ads->shownIndex, 0);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->sprite(), ads->selectedBannerAds[static_cast<size_t>(ads->shownIndex)].gameSourceImage);
    // A tap opens the shown app's page.
    banner->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(w.engine->services().urls.Opened().back(), ads->selectedBannerAds[static_cast<size_t>(ads->shownIndex)].urlGameLink);

    // Stops scaled time, so a rotation that depended on it would never come.
    engine::Time::SetTimeScale(0.0f);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        w.Run(10.0);
        shown.push_back(ads->shownIndex);
    }
    bool changed = false;
    // A draw may repeat the banner already shown, so one difference among the six is all that can
    // be asked.
    for (int s : shown) changed = changed || s != shown.front();
    EXPECT_TRUE(changed);  // six draws in a minute of real time, not all the same

    ads->DisableAds();
    EXPECT_FALSE(image->enabled());
    const int last = ads->shownIndex;
    ads->selectedBannerAds = Weights({0, 100});
    w.Run(25.0);
    EXPECT_FALSE(image->enabled());  // stopped until the next ShowAd
    EXPECT_EQ(ads->shownIndex, last);
}

TEST(CustomBannerAds, WithAdsRemovedABannerIsLeftHidden) {
    AdsWorld w(7, true);
    engine::GameObject* banner = engine::Instantiate(engine::Resources::Load("PrefabUI/CustomBanner"));
    w.Run(11.0);
    EXPECT_FALSE(banner->GetComponent<engine::Image>()->enabled());
    // An index of -1 means that no banner was ever chosen, not merely that one was hidden.
    EXPECT_EQ(banner->GetComponent<game::CustomBannerAds>()->shownIndex, -1);
}

} // namespace
