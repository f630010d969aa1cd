#pragma once
// A PNG chart of an autoplay table: per level, a bar of its win rate (0..100 %)
// and a bar of its median time to finish, with the level names and values written
// in the DejaVu font.
#include <string>
#include <vector>

#include "app/autoplay/AutoplayReport.h"

namespace app {

class AutoplayChart {
public:
    // The layout: one row per level under a title; the win-rate bars on the left,
    // the time bars on the right.
    static constexpr int kWidth = 1200;
    static constexpr int kRowHeight = 34;
    static constexpr int kTop = 78;
    static constexpr int kBottom = 40;  // room for the caption
    static constexpr int kWinLeft = 150;
    static constexpr int kWinWidth = 420;
    static constexpr int kTimeLeft = 680;
    static constexpr int kTimeWidth = 400;
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Draws the rows into an RGBA image (width kWidth, height from the row count),
    // with the caption (how the runs were made) under them.
    static void Draw(const std::vector<AutoplayLevelRow>& rows, const std::string& caption, int& width, int& height,
                     std::vector<unsigned char>& rgba);
    // Draws and writes the PNG; false with error when it cannot be written.
    static bool Write(const std::string& path, const std::vector<AutoplayLevelRow>& rows, const std::string& caption,
                      std::string& error);
};

} // namespace app
