#include "engine/gui/GuiRecorder.h"

namespace engine {

void GuiRecorder::BeginPass(float screenHeight, float px, float pyFromBottom, bool released) {
    used_ = 0;
    pointerX_ = px;
    pointerY_ = screenHeight - pyFromBottom;
    released_ = released;
}

GuiCommand& GuiRecorder::Add(GuiCommand::Kind kind, const Rect& rect, std::string_view text) {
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

void GuiRecorder::EndPass() {
    // Swap buffers but keep both sets of strings alive for reuse.
    if (done_.size() < used_) done_.resize(used_);
    for (size_t i = 0; i < used_; ++i) std::swap(done_[i], building_[i]);
    done_.resize(used_);
}

} // namespace engine
