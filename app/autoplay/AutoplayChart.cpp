/*
 * Paints a table of autoplay results into an RGBA buffer and saves it as a PNG. Write asks Draw
 * for the picture and hands the buffer to the image writer. Draw sizes the image from the row
 * count, then has a ChartCanvas paint the title, legend, 80 % line and caption before the rows.
 * Later fills cover earlier ones, so this order decides what stays visible. The canvas writes
 * straight into the caller's buffer, and its fills and its text all end in the same clipped blend
 * of one pixel.
 */
#include "app/autoplay/AutoplayChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/render/ImageFile.h"

// The font is read with the system's stb_truetype library (libstb), the one Dear
// ImGui links as well: compiling a second copy here would replace its functions.
#include <stb/stb_truetype.h>

namespace app {

namespace {

struct ChartColor {
    unsigned char r, g, b;
};

constexpr ChartColor kChartBackground{250, 250, 247};
constexpr ChartColor kChartInk{40, 40, 46};
constexpr ChartColor kChartMuted{120, 120, 128};
constexpr ChartColor kChartTrack{226, 226, 222};
constexpr ChartColor kChartWin{64, 160, 90};
constexpr ChartColor kChartLow{214, 120, 60};  // win rate under 80 %
constexpr ChartColor kChartTime{70, 120, 200};
constexpr ChartColor kChartP90{30, 60, 120};

// An RGBA canvas with filled rectangles and text in one font.
class ChartCanvas {
public:
    // The canvas keeps a reference to rgba, so the caller's vector must outlive it. The buffer
    // gets its full size of four bytes per pixel first, because Fill already writes into it.
    ChartCanvas(int width, int height, std::vector<unsigned char>& rgba) : width_(width), height_(height), rgba_(rgba) {
        rgba_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
        Fill(0, 0, width, height, kChartBackground);
        std::ifstream in(AutoplayChart::kFontPath, std::ios::binary);
        font_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The empty check comes first, so stb never sees the data of a font file that could not be
        // read. Without a font the chart still gets its bars, only no text.
        hasFont_ = !font_.empty() && stbtt_InitFont(&info_, font_.data(), stbtt_GetFontOffsetForIndex(font_.data(), 0));
    }

    void Fill(int x, int y, int w, int h, ChartColor c) {
        // The rectangle is clipped to the canvas before the loop: x = -5 with w = 8 fills columns
        // 0 to 2. A width or height of zero or less paints nothing, which a win rate of 0 relies
        // on.
        for (int j = std::max(y, 0); j < std::min(y + h, height_); ++j)
            for (int i = std::max(x, 0); i < std::min(x + w, width_); ++i) Blend(i, j, c, 255);
    }

    // Text with its baseline at y; align 0 left, 1 right of x. Returns the width.
    int Text(const std::string& text, int x, int y, float pixels, ChartColor c, int align = 0) {
        if (!hasFont_) return 0;
        const float scale = stbtt_ScaleForPixelHeight(&info_, pixels);
        const int width = Measure(text, scale);
        // Right-aligned text has to know its width before the first glyph is drawn, hence the
        // measuring pass above.
        float pen = static_cast<float>(align == 1 ? x - width : x);
        for (size_t n = 0; n < text.size(); ++n) {
            // Each byte is taken as one codepoint. The cast keeps bytes above 127 from turning
            // negative where char is signed.
            const int cp = static_cast<unsigned char>(text[n]);
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info_, cp, &advance, &bearing);
            int x0, y0, x1, y1;
            // The box is relative to the pen on the baseline with y pointing down, so y0 is
            // negative for the part of a glyph above the baseline.
            stbtt_GetCodepointBitmapBox(&info_, cp, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: it draws nothing but still moves the pen below.
            if (gw > 0 && gh > 0) {
                glyph_.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
                stbtt_MakeCodepointBitmap(&info_, glyph_.data(), gw, gh, gw, scale, scale, cp);
                // The pen stays fractional and is rounded only for placing a glyph, so rounding
                // errors do not add up along the line.
                const int gx = static_cast<int>(std::lround(pen)) + x0;
                for (int j = 0; j < gh; ++j)
                    for (int i = 0; i < gw; ++i) Blend(gx + i, y + y0 + j, c, glyph_[static_cast<size_t>(j * gw + i)]);
            }
            pen += static_cast<float>(advance) * scale;
            if (n + 1 < text.size())
                pen += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(
                                   &info_, cp, static_cast<unsigned char>(text[n + 1])));
        }
        return width;
    }

private:
    int Measure(const std::string& text, float scale) {
        float w = 0;
        for (unsigned char ch : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info_, ch, &advance, &bearing);
            // Advances come in font units; the scale turns them into pixels, and the sum is
            // rounded once at the end.
            w += static_cast<float>(advance) * scale;
        }
        return static_cast<int>(std::lround(w));
    }

    // Mixes c over the pixel by alpha, 0 to 255, and ignores pixels outside the canvas, so glyphs
    // may hang over the edge. Ink red 40 over background 250 at alpha 128 gives (40 * 128 + 250 *
    // 127) / 255 = 144.
    void Blend(int x, int y, ChartColor c, int alpha) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
        unsigned char* p = &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
        const int a = std::min(alpha, 255);
        p[0] = static_cast<unsigned char>((c.r * a + p[0] * (255 - a)) / 255);
        p[1] = static_cast<unsigned char>((c.g * a + p[1] * (255 - a)) / 255);
        p[2] = static_cast<unsigned char>((c.b * a + p[2] * (255 - a)) / 255);
        // The image stays opaque; alpha is only the coverage of the new colour.
        p[3] = 255;
    }

    int width_, height_;
    std::vector<unsigned char>& rgba_;
    // The bytes of the font file. info_ points into them instead of copying them, so they must
    // stay unchanged as long as text is drawn.
    std::vector<unsigned char> font_;
    std::vector<unsigned char> glyph_;
    stbtt_fontinfo info_{};
    bool hasFont_ = false;
};

std::string ChartNumber(const char* format, double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

void AutoplayChart::Draw(const std::vector<AutoplayLevelRow>& rows, const std::string& caption, int& width,
                         int& height, std::vector<unsigned char>& rgba) {
    constexpr int kNameRight = kWinLeft - 20;
    width = kWidth;
    // An empty table still gets the height of one row: 78 + 34 + 40 = 152 pixels, while ten rows
    // give 458.
    height = kTop + kRowHeight * static_cast<int>(std::max<size_t>(rows.size(), 1)) + kBottom;
    ChartCanvas canvas(width, height, rgba);

    double longest = 0;
    // The 90th percentile counts too, so both the bars and the marks fit into the track. A missing
    // time counts as 0.
    for (const AutoplayLevelRow& r : rows) longest = std::max({longest, r.medianTime.value_or(0), r.p90Time.value_or(0)});
    // With no times at all the scale would be 0 and the divisions below would fail.
    if (longest <= 0) longest = 1;

    canvas.Text("Autoplay: win rate and time to finish per level", 20, 30, 22, kChartInk);
    canvas.Text("win rate (runs won of runs played)", kWinLeft, 62, 15, kChartMuted);
    const int legend = kTimeLeft + canvas.Text("median time to finish (game seconds);  ", kTimeLeft, 62, 15, kChartMuted);
    // The sample mark stands where the text before it ended, which is why Text returns its width.
    canvas.Fill(legend, 50, 3, 14, kChartP90);
    canvas.Text("90th percentile", legend + 8, 62, 15, kChartMuted);
    // The 80 % line: the rate every level should reach at the default skill.
    const int mark = kWinLeft + static_cast<int>(kWinWidth * 0.8);
    // Drawn before the rows, so the opaque bars cover it and it shows in the 14-pixel gaps between
    // them.
    canvas.Fill(mark, kTop - 4, 1, height - kTop - kBottom + 4, kChartMuted);
    canvas.Text("80 %", mark + 4, kTop - 2, 12, kChartMuted);
    canvas.Text(caption, 20, height - 14, 13, kChartMuted);

    for (size_t i = 0; i < rows.size(); ++i) {
        const AutoplayLevelRow& r = rows[i];
        const int y = kTop + kRowHeight * static_cast<int>(i);
        const int barY = y + 6, barH = kRowHeight - 14, base = y + kRowHeight / 2 + 5;
        canvas.Text(r.level, kNameRight, base, 16, kChartInk, 1);

        canvas.Fill(kWinLeft, barY, kWinWidth, barH, kChartTrack);
        const double rate = r.winRate();
        // A rate of 0.75 fills 315 of the 420 pixels, in the low colour.
        canvas.Fill(kWinLeft, barY, static_cast<int>(std::lround(kWinWidth * rate)), barH,
                    rate >= 0.8 ? kChartWin : kChartLow);
        // The colour above goes by the unrounded rate, so 79.6 % is printed as 80 % yet keeps the
        // low colour.
        canvas.Text(ChartNumber("%.0f %%", rate * 100) + "  (" + std::to_string(r.wins) + "/" + std::to_string(r.runs) + ")",
                    kWinLeft + kWinWidth + 8, base, 14, kChartInk);

        canvas.Fill(kTimeLeft, barY, kTimeWidth, barH, kChartTrack);
        // Without a median the row gets a dash, and its 90th percentile is not drawn either.
        if (r.medianTime) {
            // The longest time of the table fills the track: with a longest of 60 s, a median of
            // 30 s is 200 pixels wide. The percentile mark is 3 pixels wide and starts one pixel
            // early, so it is centred on its value.
            canvas.Fill(kTimeLeft, barY, static_cast<int>(std::lround(kTimeWidth * *r.medianTime / longest)), barH,
                        kChartTime);
            if (r.p90Time)
                canvas.Fill(kTimeLeft + static_cast<int>(std::lround(kTimeWidth * *r.p90Time / longest)) - 1, barY - 2, 3,
                            barH + 4, kChartP90);
            canvas.Text(ChartNumber("%.0f s", *r.medianTime), kTimeLeft + kTimeWidth + 8, base, 14, kChartInk);
        } else {
            canvas.Text("-", kTimeLeft + kTimeWidth + 8, base, 14, kChartMuted);
        }
    }
}

bool AutoplayChart::Write(const std::string& path, const std::vector<AutoplayLevelRow>& rows, const std::string& caption,
                          std::string& error) {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    Draw(rows, caption, width, height, rgba);
    if (!engine::ImageFile::WritePng(path, width, height, rgba, error)) {
        // The right side is built from the writer's message before the assignment replaces it.
        error = "cannot write the chart " + path + ": " + error;
        return false;
    }
    return true;
}

} // namespace app
