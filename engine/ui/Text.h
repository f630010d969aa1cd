/*
 * Stores what a label says and how it should look; drawing is left to whoever reads it. The
 * setters and the reflected fields keep raw values, and the getters for size, alignment, style and
 * wrapping bring them into range on each read, so a reader needs no checks of its own.
 */
#pragma once
// A text label drawn in its RectTransform's rect.
#include <algorithm>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/gui/GuiTypes.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class Text : public Component {
public:
    // The combined style is 1 | 2 = 3; fontStyle() relies on the values filling 0..3 without gaps.
    enum FontStyle { kNormal = 0, kBold = 1, kItalic = 2, kBoldAndItalic = 3 };
    enum Overflow { kWrap = 0, kOverflow = 1 };
    // A friend defined in the class is found through its argument's type, so the parameter needs
    // no name.
    friend constexpr auto EnumNames(FontStyle) {
        return std::to_array<EnumName<FontStyle>>(
            {{"Normal", kNormal}, {"Bold", kBold}, {"Italic", kItalic}, {"BoldAndItalic", kBoldAndItalic}});
    }
    friend constexpr auto EnumNames(Overflow) {
        return std::to_array<EnumName<Overflow>>({{"Wrap", kWrap}, {"Overflow", kOverflow}});
    }

    const std::string& text() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    // A negative size reads as 0, which UiSystem::CollectDrawList leaves out.
    int fontSize() const { return std::max(fontSize_, 0); }
    void SetFontSize(int size) { fontSize_ = size; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    TextAnchor alignment() const;
    void SetAlignment(TextAnchor a) { alignment_ = static_cast<int>(a); }
    // A stored 7 reads as 3, and -1 as 0.
    int fontStyle() const { return std::clamp(fontStyle_, 0, 3); }
    void SetFontStyle(int style) { fontStyle_ = style; }
    // Only kOverflow turns wrapping off, so an unknown mode such as 5 wraps.
    bool wraps() const { return horizontalOverflow_ != kOverflow; }
    void SetHorizontalOverflow(int mode) { horizontalOverflow_ = mode; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    static void Reflect(TypeBuilder<Text>& t);

private:
    std::string text_;
    int fontSize_ = 14;
    Color color_{0.196f, 0.196f, 0.196f, 1.0f};
    int alignment_ = static_cast<int>(TextAnchor::UpperLeft);  // a TextAnchor
    int fontStyle_ = kNormal;
    int horizontalOverflow_ = kWrap;
    bool raycastTarget_ = true;
};

// Writes the text of a label that may be missing (an optional reference from content).
inline void SetLabel(const Handle<Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

} // namespace engine
