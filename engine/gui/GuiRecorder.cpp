/*
 * A pass runs BeginPass, any number of Add calls, then EndPass, which publishes the result to
 * done_. Commands are written into building_, where used_ counts the slots taken, so readers of
 * Commands() see a finished pass while the next one is being recorded.
 */
#include "engine/gui/GuiRecorder.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kNoticeMargin = 8.0f;
constexpr float kNoticeMaxWidth = 720.0f;
constexpr float kNoticeHeight = 24.0f;
constexpr int kNoticeFontSize = 16;
constexpr Color kNoticeText{1.0f, 0.85f, 0.3f, 1.0f};
} // namespace

void GuiRecorder::BeginPass(float screenWidth, float screenHeight, float px, float pyFromBottom, bool released) {
    used_ = 0;
    screenWidth_ = screenWidth;
    pointerX_ = px;
    // Flips y to the top-left origin of the rectangles: at height 1080, a pointer 1000 from the
    // bottom is at 80.
    pointerY_ = screenHeight - pyFromBottom;
    released_ = released;
}

GuiCommand& GuiRecorder::Add(GuiCommand::Kind kind, const Rect& rect, std::string_view text) {
    // Grows only when all slots are taken. Growth can move the commands, so a returned reference
    // holds only until the next Add.
    if (used_ == building_.size()) building_.emplace_back();
    GuiCommand& c = building_[used_++];
    c.kind = kind;
    c.rect = rect;
    c.text.assign(text.data(), text.size());
    c.sprite = nullptr;
    c.style = style;
    c.color = color;
    return c;
}

bool GuiRecorder::Clicked(const Rect& rect) const { return released_ && rect.Contains(pointerX_, pointerY_); }

// A 1280 wide screen gives the full 720 width at x 280; a 400 wide one gives 384 at x 8.
void GuiRecorder::AddNotice() {
    // A box across the top centre, clear of the screen edges, over everything the pass drew.
    const float width = std::max(0.0f, std::min(kNoticeMaxWidth, screenWidth_ - 2.0f * kNoticeMargin));
    const Rect rect{(screenWidth_ - width) * 0.5f, kNoticeMargin, width, kNoticeHeight};
    GuiCommand& c = Add(GuiCommand::Kind::Box, rect, notice_);
    // Replaces the style and colour Add copied in, so the notice looks the same whatever the GUI
    // code last set.
    c.style = GuiStyle{kNoticeFontSize, TextAnchor::MiddleCenter, kNoticeText};
    c.color = Color::White();
}

void GuiRecorder::EndPass() {
    // Must precede the swap, so that the notice is counted in used_ and comes last.
    if (!notice_.empty()) AddNotice();
    // Swap buffers but keep both sets of strings alive for reuse.
    if (done_.size() < used_) done_.resize(used_);
    for (size_t i = 0; i < used_; ++i) std::swap(done_[i], building_[i]);
    done_.resize(used_);
}

} // namespace engine
