#include "game/hud/Tips.h"

#include "engine/core/ComponentReflect.h"
#include "engine/ui/Text.h"

namespace game {

void Tips::Reflect(engine::TypeBuilder<Tips>& t) {
    t.Field("_tipsText", &Tips::_tipsText).Field("_tips", &Tips::_tips).Field("_tipsindex", &Tips::_tipsindex);
}

void Tips::Start() {
    _tipsindex = 0;
    ShowLabel(false);
    StartCoroutine(ShowTips());
}

// The label is hidden by switching its text component off, so the hints keep
// running when the label sits on this component's own object.
void Tips::ShowLabel(bool show) {
    if (_tipsText) _tipsText->SetEnabled(show);
}

engine::Routine Tips::ShowTips() {
    // An empty list has nothing to show; the label stays hidden.
    while (!_tips.empty()) {
        if (_tipsindex < 0 || static_cast<size_t>(_tipsindex) >= _tips.size()) _tipsindex = 0;
        if (_tipsText) _tipsText->SetText(_tips[static_cast<size_t>(_tipsindex)]);
        ++_tipsindex;
        ShowLabel(true);
        co_await engine::WaitForSeconds(kShowTime);
        ShowLabel(false);
        co_await engine::WaitForSeconds(kGapTime);
    }
}

} // namespace game
