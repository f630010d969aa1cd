// The autoplay chart: bars as long as the win rate and the median time say, and a
// PNG of the drawn size.
#include <gtest/gtest.h>

#include "app/autoplay/AutoplayChart.h"
#include "engine/render/ImageFile.h"
#include "tests/support/TestFiles.h"

namespace {

using Chart = app::AutoplayChart;

std::vector<app::AutoplayLevelRow> ThreeRows() {
    app::AutoplayLevelRow won{"Level_1", 10, 10, 0, 0, 60.0, 80.0, 0.1, 10, 500};
    app::AutoplayLevelRow half{"Level_2", 10, 5, 5, 0, 30.0, 40.0, 1, 8, 400};
    app::AutoplayLevelRow none{"Hard_TDM", 4, 0, 0, 4, std::nullopt, std::nullopt, 5, 2, 0};
    return {won, half, none};
}

struct Pixel {
    int r, g, b;
};

Pixel At(const std::vector<unsigned char>& rgba, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

bool Same(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(AutoplayChart, BarsAreAsLongAsTheWinRateAndTheMedianTime) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    Chart::Draw(ThreeRows(), "3 levels", width, height, rgba);
    ASSERT_EQ(width, Chart::kWidth);
    ASSERT_EQ(height, Chart::kTop + 3 * Chart::kRowHeight + Chart::kBottom);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(width * height * 4));

    auto mid = [](int row) { return Chart::kTop + Chart::kRowHeight * row + Chart::kRowHeight / 2; };
    const Pixel track = At(rgba, width, Chart::kWinLeft + Chart::kWinWidth - 2, mid(2));  // 0 %: all track
    const Pixel win = At(rgba, width, Chart::kWinLeft + 2, mid(0));
    EXPECT_FALSE(Same(win, track));
    // Level_1 won 10 of 10: filled to the end; Level_2 5 of 10: filled to half; Hard_TDM none.
    EXPECT_FALSE(Same(At(rgba, width, Chart::kWinLeft + Chart::kWinWidth - 2, mid(0)), track));
    EXPECT_FALSE(Same(At(rgba, width, Chart::kWinLeft + Chart::kWinWidth / 2 - 3, mid(1)), track));
    EXPECT_TRUE(Same(At(rgba, width, Chart::kWinLeft + Chart::kWinWidth / 2 + 3, mid(1)), track));
    EXPECT_TRUE(Same(At(rgba, width, Chart::kWinLeft + 2, mid(2)), track));
    // Under 80 % the bar takes another colour than a level that reaches it.
    EXPECT_FALSE(Same(At(rgba, width, Chart::kWinLeft + 2, mid(1)), win));

    // Times on the scale of the longest 90th percentile (80 s): 60 s reaches 3/4, 30 s 3/8.
    const Pixel time = At(rgba, width, Chart::kTimeLeft + 2, mid(0));
    EXPECT_FALSE(Same(time, track));
    EXPECT_TRUE(Same(At(rgba, width, Chart::kTimeLeft + Chart::kTimeWidth * 3 / 4 - 3, mid(0)), time));
    EXPECT_TRUE(Same(At(rgba, width, Chart::kTimeLeft + Chart::kTimeWidth * 3 / 4 + 3, mid(0)), track));
    EXPECT_TRUE(Same(At(rgba, width, Chart::kTimeLeft + Chart::kTimeWidth * 3 / 8 - 3, mid(1)), time));
    EXPECT_TRUE(Same(At(rgba, width, Chart::kTimeLeft + Chart::kTimeWidth * 3 / 8 + 3, mid(1)), track));
    // No finished run: no time bar.
    EXPECT_TRUE(Same(At(rgba, width, Chart::kTimeLeft + 2, mid(2)), track));
}

TEST(AutoplayChart, NamesAndValuesAreWrittenBesideTheBars) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    Chart::Draw(ThreeRows(), "3 levels", width, height, rgba);
    // Some ink left of the bars, where the level names go, in every row.
    for (int row = 0; row < 3; ++row) {
        int inked = 0;
        const int y0 = Chart::kTop + Chart::kRowHeight * row;
        for (int y = y0; y < y0 + Chart::kRowHeight; ++y)
            for (int x = 0; x < Chart::kWinLeft - 10; ++x) inked += At(rgba, width, x, y).r < 150;
        EXPECT_GT(inked, 20) << "row " << row;
    }
}

TEST(AutoplayChart, WritesAPngOfTheDrawnSize) {
    test::TempDir dir("autoplay_chart");
    const std::string path = (dir.path / "docs" / "autoplay.png").string();
    std::string error;
    ASSERT_TRUE(Chart::Write(path, ThreeRows(), "3 levels", error)) << error;
    engine::ImageRgba image;
    ASSERT_TRUE(engine::ImageFile::Load(path, image, error)) << error;
    EXPECT_EQ(image.width, Chart::kWidth);
    EXPECT_EQ(image.height, Chart::kTop + 3 * Chart::kRowHeight + Chart::kBottom);
    EXPECT_FALSE(Chart::Write((dir.path / "docs").string(), ThreeRows(), "", error));
    EXPECT_NE(error.find("cannot write the chart"), std::string::npos) << error;
}

} // namespace
