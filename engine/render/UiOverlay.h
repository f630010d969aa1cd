#pragma once
// Draws the frame's UI quads and texts into a Dear ImGui draw list, and owns
// the UI font loaded at a few pixel sizes (text at other sizes is scaled from
// the nearest larger one).
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/render/RenderFrame.h"
#include "engine/render/SpriteCache.h"

namespace engine {

class UiOverlay {
public:
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Adds the font to the atlas before it is built. When the file is missing
    // or unreadable ImGui's built-in font is used instead and warning says why.
    void LoadFonts(ImFontAtlas& atlas, const std::string& ttfPath, std::string& warning);
    void Clear() { fonts_.clear(); }
    ImFont* FontFor(float pixelSize) const;

    void Draw(ImDrawList& list, const std::vector<UiItem>& items, SpriteCache& sprites, const SpriteCache::WarnFn& warn);

    static ImU32 ToColor(const glm::vec4& rgba);

private:
    void DrawQuad(ImDrawList& list, const UiItem& item, SpriteCache& sprites, const SpriteCache::WarnFn& warn);
    void DrawText(ImDrawList& list, const UiItem& item);

    struct SizedFont {
        float size;
        ImFont* font;
    };
    std::vector<SizedFont> fonts_;  // ascending size
    std::vector<std::string_view> lines_;
    std::vector<float> lineWidths_;
};

} // namespace engine
