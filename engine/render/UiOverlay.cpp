/*
 * Records quads and text into an ImGui draw list and manages the fonts the text uses. LoadFonts
 * must run before text can appear, since DrawText does nothing without a font. Draw walks the
 * items in order, so later ones cover earlier ones, and sends each to DrawQuad or DrawText.
 * Geometry comes from UiLayout and textures from the sprite cache. The line buffers are members
 * reused from one text item to the next.
 */
#include "engine/render/UiOverlay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/render/UiLayout.h"

namespace engine {

namespace {
// Must stay in ascending order, because FontFor takes the first size that is large enough.
constexpr float kFontSizes[] = {16.0f, 32.0f, 64.0f};  // the first one is the GUI's default font
// Latin with its accents, plus the punctuation, currency signs and arrows game
// text tends to use (dashes, ellipsis, bullets, euro, arrows).
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1
    0x0100, 0x017F,  // Latin Extended-A
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x20AC, 0x20AC,  // euro
    0x2122, 0x2122,  // trade mark
    0x2190, 0x2195,  // arrows
    0,
};
} // namespace

void UiOverlay::LoadFonts(ImFontAtlas& atlas, const std::string& ttfPath, std::string& warning) {
    fonts_.clear();
    // The error_code overload reports file system trouble as false instead of throwing.
    warning.clear();
    // Check first: ImGui asserts rather than fails on an unreadable file.
    std::error_code ec;
    const bool readable = !ttfPath.empty() && std::filesystem::is_regular_file(ttfPath, ec) &&
                          std::ifstream(ttfPath, std::ios::binary).good();
    if (readable) {
        for (float size : kFontSizes) {
            ImFontConfig config;
            config.OversampleH = size < 24.0f ? 2 : 1;  // large glyphs do not need sub-pixel oversampling
            config.OversampleV = 1;
            // The atlas keeps the pointer to the glyph ranges instead of copying them, so that
            // table has to outlive this call.
            ImFont* font = atlas.AddFontFromFileTTF(ttfPath.c_str(), size, &config, kGlyphRanges);
            if (font == nullptr) {
                // One failed size discards them all, so TTF and built-in fonts are never mixed.
                fonts_.clear();
                break;
            }
            fonts_.push_back({size, font});
        }
        if (fonts_.empty()) warning = "could not load font " + ttfPath + "; using the built-in font";
    } else {
        warning = "font file " + (ttfPath.empty() ? std::string("(none)") : ttfPath) +
                  " is missing; using the built-in font";
    }
    if (fonts_.empty()) {
        // Removes sizes added before a failure. This destroys every font in the atlas, so ImFont
        // pointers obtained earlier become invalid.
        atlas.Clear();
        for (float size : kFontSizes) {
            ImFontConfig config;
            config.SizePixels = size;
            config.OversampleH = config.OversampleV = 1;
            config.PixelSnapH = true;
            fonts_.push_back({size, atlas.AddFontDefault(&config)});
        }
    }
}

ImFont* UiOverlay::FontFor(float pixelSize) const {
    if (fonts_.empty()) return nullptr;
    // A request for 20 gets the 32 pixel font and is scaled down, which looks better than
    // enlarging the 16 pixel one. Requests above 64 use the largest font, scaled up.
    for (const SizedFont& f : fonts_)
        if (f.size >= pixelSize) return f.font;
    return fonts_.back().font;
}

ImU32 UiOverlay::ToColor(const glm::vec4& rgba) {
    auto channel = [](float v) {
        // Non-finite channels become 0; the rest round to nearest, so 0.5 gives 127.5 and then
        // 128.
        const float c = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
        return static_cast<ImU32>(std::lround(c * 255.0f));
    };
    return IM_COL32(channel(rgba.r), channel(rgba.g), channel(rgba.b), channel(rgba.a));
}

void UiOverlay::Draw(ImDrawList& list, const std::vector<UiItem>& items, SpriteCache& sprites,
                     const SpriteCache::WarnFn& warn) {
    for (const UiItem& item : items) {
        // The negated comparison rejects NaN as well as negative sizes. Zero passes because text
        // may overflow an empty rect; DrawQuad drops empty quads itself.
        if (!(item.rect.width >= 0.0f) || !(item.rect.height >= 0.0f)) continue;
        // Skipping here also keeps an invisible item from loading its sprite.
        if (item.color.a <= 0.0f) continue;
        if (item.kind == UiItemKind::Quad) DrawQuad(list, item, sprites, warn);
        else DrawText(list, item);
    }
}

void UiOverlay::DrawQuad(ImDrawList& list, const UiItem& item, SpriteCache& sprites, const SpriteCache::WarnFn& warn) {
    const UiLayout::Filled filled = UiLayout::Fill(item.rect, item.fillAmount, item.fillMethod, item.fillFromEnd);
    if (filled.rect.width <= 0.0f || filled.rect.height <= 0.0f) return;
    const ImVec2 pMin(filled.rect.x, filled.rect.y);
    const ImVec2 pMax(filled.rect.x + filled.rect.width, filled.rect.y + filled.rect.height);
    const ImU32 color = ToColor(item.color);
    // An empty name means a plain quad by choice, so the cache is not asked and no warning is
    // raised.
    const GLuint texture = item.sprite.empty() ? 0 : sprites.Texture(item.sprite, warn);
    if (texture != 0) {
        // The list records only the texture's id, widened to ImGui's opaque handle, so the texture
        // must still exist when the list is rendered.
        list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), pMin, pMax,
                      ImVec2(filled.uvMin.x, filled.uvMin.y), ImVec2(filled.uvMax.x, filled.uvMax.y), color);
    } else {
        list.AddRectFilled(pMin, pMax, color);
    }
}

void UiOverlay::DrawText(ImDrawList& list, const UiItem& item) {
    if (item.text.empty() || !(item.fontSize > 0.0f)) return;
    ImFont* font = FontFor(item.fontSize);
    if (font == nullptr) return;
    const float size = item.fontSize;
    auto measure = [font, size](std::string_view s) {
        if (s.empty()) return 0.0f;
        // A wrap width of 0 turns off ImGui's own wrapping, leaving line breaks to UiLayout.
        // Measuring uses the same font and size as AddText below, so alignment matches what is
        // drawn.
        return font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
    };
    // The lines point into item.text and are meaningful only during this call. A width of 0
    // disables wrapping but still splits at newlines.
    UiLayout::WrapLines(item.text, item.wrap ? item.rect.width : 0.0f, measure, lines_);
    lineWidths_.clear();
    float blockWidth = 0.0f;
    for (std::string_view line : lines_) {
        lineWidths_.push_back(measure(line));
        blockWidth = std::max(blockWidth, lineWidths_.back());
    }
    const float lineHeight = size;
    const glm::vec2 block(blockWidth, lineHeight * static_cast<float>(lines_.size()));
    const glm::vec2 origin = UiLayout::AlignBlock(item.rect, block, item.anchor);
    const float fx = UiLayout::AnchorFactors(item.anchor).x;
    const ImU32 color = ToColor(item.color);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = lines_[i];
        // Blank lines draw nothing, but the index still advances, so they keep their height.
        if (line.empty()) continue;
        // Each line is aligned on its own inside the rect; whole pixels keep glyphs crisp.
        const float x = std::floor(item.rect.x + (item.rect.width - lineWidths_[i]) * fx + 0.5f);
        const float y = std::floor(origin.y + lineHeight * static_cast<float>(i) + 0.5f);
        list.AddText(font, size, ImVec2(x, y), color, line.data(), line.data() + line.size());
    }
}

} // namespace engine
