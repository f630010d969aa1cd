/*
 * Runs three static layout helpers on plain numbers, with no engine or fixture: cropping a partly
 * filled rect, placing a text block in a rect and breaking text into lines. The tests loop over
 * tables of input and expected output, and a scoped trace names the failing row. Rects here have y
 * growing downward, so the bottom edge is y plus height. Line wrapping takes its text widths from
 * a callback, which lets the test replace a real font with fixed arithmetic.
 */
#include "engine/render/UiLayout.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using engine::FillMethod;
using engine::TextAnchor;
using engine::UiLayout;
using engine::UiRect;

TEST(UiLayout, FillCropsRectAndTextureFromTheChosenEdge) {
    const UiRect r{10, 20, 100, 40};
    struct Case {
        const char* name;
        float fill;
        FillMethod method;
        // Starts the fill at the right edge for a horizontal fill, or at the top edge for a
        // vertical one.
        bool fromEnd;
        UiRect rect;
        glm::vec2 uvMin, uvMax;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The texture is cropped by the same fraction as the rect, so the picture is cut off and not
    // squeezed. For "right", a quarter of 100 is 25, the rect starts at 10 + 75 = 85 and u runs
    // from 0.75 to 1. Fills above 1 act as 1; negative fills and NaN act as 0, which leaves an
    // empty rect on the starting edge, such as y = 20 + 40 = 60 for the vertical NaN row.
    const Case cases[] = {
        {"left", 0.25f, FillMethod::Horizontal, false, {10, 20, 25, 40}, {0, 0}, {0.25f, 1}},
        {"right", 0.25f, FillMethod::Horizontal, true, {85, 20, 25, 40}, {0.75f, 0}, {1, 1}},
        {"bottom", 0.25f, FillMethod::Vertical, false, {10, 50, 100, 10}, {0, 0.75f}, {1, 1}},
        {"top", 0.25f, FillMethod::Vertical, true, {10, 20, 100, 10}, {0, 0}, {1, 0.25f}},
        {"over full", 1.5f, FillMethod::Horizontal, false, {10, 20, 100, 40}, {0, 0}, {1, 1}},
        {"negative", -1.0f, FillMethod::Horizontal, false, {10, 20, 0, 40}, {0, 0}, {0, 1}},
        {"not a number", nan, FillMethod::Vertical, false, {10, 60, 100, 0}, {0, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiLayout::Filled f = UiLayout::Fill(r, c.fill, c.method, c.fromEnd);
        EXPECT_FLOAT_EQ(f.rect.x, c.rect.x);
        EXPECT_FLOAT_EQ(f.rect.y, c.rect.y);
        EXPECT_FLOAT_EQ(f.rect.width, c.rect.width);
        EXPECT_FLOAT_EQ(f.rect.height, c.rect.height);
        EXPECT_FLOAT_EQ(f.uvMin.x, c.uvMin.x);
        EXPECT_FLOAT_EQ(f.uvMin.y, c.uvMin.y);
        EXPECT_FLOAT_EQ(f.uvMax.x, c.uvMax.x);
        EXPECT_FLOAT_EQ(f.uvMax.y, c.uvMax.y);
    }
}

TEST(UiLayout, BlockAlignsToEachOfTheNineAnchors) {
    const UiRect r{10, 20, 100, 50};
    const glm::vec2 block(20, 10);
    struct Case {
        TextAnchor anchor;
        glm::vec2 topLeft;
    };
    // The block leaves 100 - 20 = 80 free across and 50 - 10 = 40 down. An anchor takes none, half
    // or all of that: MiddleCenter gives 10 + 40 = 50 and 20 + 20 = 40.
    const Case cases[] = {
        {TextAnchor::UpperLeft, {10, 20}},   {TextAnchor::UpperCenter, {50, 20}},   {TextAnchor::UpperRight, {90, 20}},
        {TextAnchor::MiddleLeft, {10, 40}},  {TextAnchor::MiddleCenter, {50, 40}},  {TextAnchor::MiddleRight, {90, 40}},
        {TextAnchor::LowerLeft, {10, 60}},   {TextAnchor::LowerCenter, {50, 60}},   {TextAnchor::LowerRight, {90, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        const glm::vec2 p = UiLayout::AlignBlock(r, block, c.anchor);
        EXPECT_FLOAT_EQ(p.x, c.topLeft.x);
        EXPECT_FLOAT_EQ(p.y, c.topLeft.y);
    }
    // Too big a block overflows evenly around a centre anchor.
    const glm::vec2 big = UiLayout::AlignBlock(r, glm::vec2(140, 70), TextAnchor::MiddleCenter);
    // The free space may go negative: 10 + (100 - 140) / 2 = -10, and 20 + (50 - 70) / 2 = 10
    // below.
    EXPECT_FLOAT_EQ(big.x, -10.0f);
    EXPECT_FLOAT_EQ(big.y, 10.0f);
}

TEST(UiLayout, WrapsAtSpacesAndBreaksLongWordsOnCharacterBoundaries) {
    // 10 px per code point, so widths are easy to reason about.
    const UiLayout::MeasureFn measure = [](std::string_view s) {
        float w = 0;
        // UTF-8 continuation bytes have 10 as their top two bits, so skipping them counts a
        // two-byte character once.
        for (char c : s)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) w += 10;
        return w;
    };
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // A width of 0 turns wrapping off, but newlines still split. At width 35 three characters (30)
    // fit and a fourth (40) does not, hence "abc", "def", "ghi", "j". Leading and inner spaces are
    // kept, trailing ones dropped, and a final newline yields an empty last line.
    const Case cases[] = {
        {"hello world", 60, {"hello", "world"}},
        {"hello world", 110, {"hello world"}},
        {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
        {"a  b", 100, {"a  b"}},
        {"one\ntwo", 0, {"one", "two"}},
        {"no wrap without a width", 0, {"no wrap without a width"}},
        {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},
        {"x abcdefghij", 35, {"x", "abc", "def", "ghi", "j"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 25, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"  ab cd", 50, {"  ab", "cd"}},
        {"ab   ", 20, {"ab"}},
        {"a\n", 100, {"a", ""}},
        {"", 100, {""}},
        {"line\r\nnext", 100, {"line", "next"}},
    };
    // One vector serves all the rows, so WrapLines has to replace earlier content; appended lines
    // would break the size check.
    std::vector<std::string_view> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" at " + std::to_string(c.width));
        UiLayout::WrapLines(c.text, c.width, measure, lines);
        // Must be an ASSERT: the loop below indexes both lists by the same i.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(std::string(lines[i]), c.lines[i]);
            if (c.width > 0) {
                EXPECT_LE(measure(lines[i]), c.width);
            }
        }
    }
}
