/*
 * Fills a frame's lists: line strips share one pool of points and UI items are appended in drawing
 * order, while clearing empties every list but leaves the camera and ambient colour as they were.
 */
#include "engine/render/RenderFrame.h"

namespace engine {

void RenderFrame::Clear() {
    lights.clear();
    meshes.clear();
    linePoints.clear();
    lines.clear();
    particles.clear();
    ui.clear();
}

void RenderFrame::AddLineStrip(std::span<const glm::vec3> points, const glm::vec4& color, float width, bool loop) {
    LineStrip strip;
    // Taken before the insert, so it indexes the strip's own first point: with 10 points stored, a
    // 4-point strip records 10 and 4.
    strip.firstPoint = static_cast<uint32_t>(linePoints.size());
    strip.pointCount = static_cast<uint32_t>(points.size());
    strip.color = color;
    strip.width = width;
    strip.loop = loop;
    linePoints.insert(linePoints.end(), points.begin(), points.end());
    lines.push_back(strip);
}

UiItem& RenderFrame::AddUiQuad(const UiRect& rect, const glm::vec4& color, std::string_view sprite, float fillAmount) {
    UiItem& item = ui.emplace_back();
    item.kind = UiItemKind::Quad;
    item.rect = rect;
    item.color = color;
    item.sprite = sprite;
    item.fillAmount = fillAmount;
    // The reference points into ui and holds only until another item is added.
    return item;
}

UiItem& RenderFrame::AddUiText(const UiRect& rect, std::string_view text, float fontSize, const glm::vec4& color,
                               TextAnchor anchor) {
    UiItem& item = ui.emplace_back();
    item.kind = UiItemKind::Text;
    item.rect = rect;
    item.text = text;
    item.fontSize = fontSize;
    item.color = color;
    item.anchor = anchor;
    return item;
}

} // namespace engine
