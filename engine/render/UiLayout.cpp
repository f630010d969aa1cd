/*
 * Computes rectangles, texture coordinates and line breaks for the overlay from plain numbers,
 * keeping no state between calls. Fill crops a quad and its texture range together, while
 * AlignBlock turns an anchor into an offset through AnchorFactors. WrapLines cuts text into
 * paragraphs and passes each to WrapParagraph, which fills lines greedily and uses FittingPrefix
 * for overlong words. The resulting lines are views into the caller's text, which must outlive
 * them.
 */
#include "engine/render/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

UiLayout::Filled UiLayout::Fill(const UiRect& rect, float fill, FillMethod method, bool fromEnd) {
    Filled out;
    out.rect = rect;
    // NaN and both infinities count as empty; only finite values are clamped.
    const float f = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
    if (method == FillMethod::Horizontal) {
        out.rect.width = rect.width * f;
        if (fromEnd) {  // anchored at the right edge
            // With x 10, width 200 and fill 0.25 the visible part is 50 wide and starts at 160,
            // and u runs from 0.75 to 1, so the image is cropped rather than squeezed.
            out.rect.x = rect.x + rect.width - out.rect.width;
            out.uvMin.x = 1.0f - f;
        } else {
            out.uvMax.x = f;
        }
    } else {
        out.rect.height = rect.height * f;
        if (fromEnd) {  // anchored at the top edge
            out.uvMax.y = f;
        } else {        // anchored at the bottom edge
            out.rect.y = rect.y + rect.height - out.rect.height;
            out.uvMin.y = 1.0f - f;
        }
    }
    return out;
}

glm::vec2 UiLayout::AnchorFactors(TextAnchor anchor) {
    switch (anchor) {
    case TextAnchor::UpperLeft: return {0.0f, 0.0f};
    case TextAnchor::UpperCenter: return {0.5f, 0.0f};
    case TextAnchor::UpperRight: return {1.0f, 0.0f};
    case TextAnchor::MiddleLeft: return {0.0f, 0.5f};
    case TextAnchor::MiddleCenter: return {0.5f, 0.5f};
    case TextAnchor::MiddleRight: return {1.0f, 0.5f};
    case TextAnchor::LowerLeft: return {0.0f, 1.0f};
    case TextAnchor::LowerCenter: return {0.5f, 1.0f};
    case TextAnchor::LowerRight: return {1.0f, 1.0f};
    }
    return {0.0f, 0.0f};
}

glm::vec2 UiLayout::AlignBlock(const UiRect& rect, glm::vec2 blockSize, TextAnchor anchor) {
    const glm::vec2 f = AnchorFactors(anchor);
    // The free space goes negative for an oversized block: 140 wide in a 100 wide rect, centred,
    // starts 20 pixels left of the rect.
    return glm::vec2(rect.x + (rect.width - blockSize.x) * f.x, rect.y + (rect.height - blockSize.y) * f.y);
}

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length of the longest prefix of word (at least one character) that fits.
size_t FittingPrefix(std::string_view word, float maxWidth, const UiLayout::MeasureFn& measure) {
    size_t best = 0;
    size_t i = 0;
    while (i < word.size()) {
        size_t next = i + 1;
        while (next < word.size() && IsContinuationByte(word[next])) ++next;
        // The first character is accepted unmeasured, so the caller's cutting loop always advances
        // even when nothing fits.
        if (best > 0 && measure(word.substr(0, next)) > maxWidth) break;
        best = next;
        i = next;
    }
    return best;
}

void WrapParagraph(std::string_view paragraph, float maxWidth, const UiLayout::MeasureFn& measure,
                   std::vector<std::string_view>& lines) {
    if (maxWidth <= 0.0f || paragraph.empty()) {
        lines.push_back(paragraph);
        return;
    }
    // Widths add up run by run (no kerning across runs), so each word is
    // measured once together with the spaces before it.
    const float spaceWidth = measure(" ");
    // The list already holds earlier paragraphs' lines, so this index tells whether the current
    // paragraph has emitted any.
    const size_t firstLine = lines.size();
    size_t lineStart = 0, lineEnd = 0;  // current line is paragraph[lineStart, lineEnd)
    float lineWidth = 0.0f;
    bool lineHasWord = false;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        size_t wordStart = pos;
        while (wordStart < paragraph.size() && paragraph[wordStart] == ' ') ++wordStart;
        if (wordStart == paragraph.size()) break;  // trailing spaces
        size_t wordEnd = wordStart;
        while (wordEnd < paragraph.size() && paragraph[wordEnd] != ' ') ++wordEnd;
        std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
        const float gap = lineHasWord ? spaceWidth * static_cast<float>(wordStart - lineEnd) : 0.0f;
        const float wordWidth = measure(word);
        // With unit-wide characters and a limit of 10, "aaa bb ccccc" reaches 6 after "bb"; adding
        // the gap and "ccccc" would make 12, so "aaa bb" is emitted and "ccccc" starts the next
        // line.
        if (lineHasWord && lineWidth + gap + wordWidth <= maxWidth) {
            lineEnd = wordEnd;
            lineWidth += gap + wordWidth;
        } else {
            if (lineHasWord) lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
            // Break words that cannot fit even on a line of their own.
            while (measure(word) > maxWidth) {
                const size_t cut = FittingPrefix(word, maxWidth, measure);
                // Reached when one character alone is wider than the limit; it stays whole on a
                // line that overflows.
                if (cut >= word.size()) break;
                lines.push_back(word.substr(0, cut));
                word.remove_prefix(cut);
                // Keeps wordStart on the remainder, which becomes the current line and can still
                // take following words. At a limit of 4, "abcdefghij" emits "abcd" and "efgh" and
                // continues with "ij".
                wordStart += cut;
            }
            // The paragraph's first line keeps its indentation.
            lineStart = wordStart;
            lineEnd = wordEnd;
            lineWidth = measure(word);
            if (lines.size() == firstLine && wordStart > 0) {
                const float indented = measure(paragraph.substr(0, wordEnd));
                // If indentation and word do not fit together, the indentation is dropped. A first
                // word that was cut has already emitted a line and loses it as well.
                if (indented <= maxWidth) {
                    lineStart = 0;
                    lineWidth = indented;
                }
            }
            lineHasWord = true;
        }
        pos = wordEnd;
    }
    if (lineHasWord) lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
    else lines.push_back(std::string_view());  // a paragraph of spaces
}

} // namespace

void UiLayout::WrapLines(std::string_view text, float maxWidth, const MeasureFn& measure,
                         std::vector<std::string_view>& lines) {
    lines.clear();
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view paragraph = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Drops the carriage return of a CRLF line ending so it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        WrapParagraph(paragraph, maxWidth, measure, lines);
        // Testing after the paragraph is handled gives empty text one empty line, and "a\n" gives
        // "a" followed by an empty line.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

} // namespace engine
