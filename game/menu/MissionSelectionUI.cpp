/*
 * Handles mission and level picks and redraws the selection screen from them. A button handler
 * writes its choice into MissionManager first and then calls Refresh, which reads the mission back
 * and passes it to UpdateCurrentMissionUI; that sets the level counts, repaints the buttons and
 * restarts the typing, which Update carries on frame by frame. Levels are counted from zero and
 * gain one only in the number label. Without a MissionManager a refresh changes nothing.
 */
#include "game/menu/MissionSelectionUI.h"

#include "engine/assets/SpriteCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/campaign/MissionManager.h"
#include "game/menu/MainUIController.h"
#include "game/shell/SoundController.h"
#include "kits/scroller/PageScroller.h"

namespace game {

namespace {

// The values index MissionsBtnBg, so the pictures assigned there must keep this order.
enum Background { kUnlocked = 0, kSelected = 1, kLocked = 2 };
constexpr float kFirstLetterDelay = 0.1f;

} // namespace

// UpdateCurrentMissionUI has two overloads, so its address alone is ambiguous; the cast picks the
// one that takes only the mission name.
void MissionSelectionUI::Reflect(engine::TypeBuilder<MissionSelectionUI>& t) {
    t.Field("TotalLevels", &MissionSelectionUI::TotalLevels)
        .Field("UnLockedLevels", &MissionSelectionUI::UnLockedLevels)
        .Field("ObjectiveString", &MissionSelectionUI::ObjectiveString)
        .Field("Mission", &MissionSelectionUI::Mission)
        .Field("MSG", &MissionSelectionUI::MSG)
        .Field("LevelNoText", &MissionSelectionUI::LevelNoText)
        .Field("CashText", &MissionSelectionUI::CashText)
        .Field("letterPause", &MissionSelectionUI::letterPause)
        .Field("SelectionButtons", &MissionSelectionUI::SelectionButtons)
        .Field("MissionsBtnBg", &MissionSelectionUI::MissionsBtnBg)
        .Field("ref_MainUIController", &MissionSelectionUI::ref_MainUIController)
        .Field("levelPages", &MissionSelectionUI::levelPages)
        .Method("SelectedMission", &MissionSelectionUI::SelectedMission)
        .Method("LevelSelectionPressed", &MissionSelectionUI::LevelSelectionPressed)
        .Method("SelectNextLevel", &MissionSelectionUI::SelectNextLevel)
        .Method("SelectPreLevel", &MissionSelectionUI::SelectPreLevel)
        .Method("UpdateCurrentMissionUI",
                static_cast<void (MissionSelectionUI::*)(const std::string&)>(&MissionSelectionUI::UpdateCurrentMissionUI))
        .Method("ShowSelectedPage", &MissionSelectionUI::ShowSelectedPage)
        .Method("isTyping", &MissionSelectionUI::isTyping);
}

void MissionSelectionUI::Start() {
    if (!ref_MainUIController) ref_MainUIController = engine::FindObjectOfType<MainUIController>(true);
    Refresh();
}

void MissionSelectionUI::Refresh() {
    if (MissionManager* catalogue = MissionManager::Instance())
        UpdateCurrentMissionUI(catalogue->GetSelectedMission(), false);
}

void MissionSelectionUI::SelectedMission(const std::string& MissionName) {
    SoundController::PlayClickSound();
    if (MissionManager* catalogue = MissionManager::Instance()) catalogue->SetSelectedMission(MissionName);
    Refresh();
}

void MissionSelectionUI::LevelSelectionPressed(int level) {
    SoundController::PlayClickSound();
    if (MissionManager* catalogue = MissionManager::Instance()) catalogue->SelectedLevel = level;
    Refresh();
}

// UnLockedLevels is the highest level index that may be selected, as of the last refresh. With 3,
// level 2 steps to 3, and a further press returns before the click sound. The bonus mission cannot
// be stepped at all.
void MissionSelectionUI::SelectNextLevel() {
    MissionManager* catalogue = MissionManager::Instance();
    if (!catalogue || catalogue->GetSelectedMission() == kBonusMission) return;
    if (catalogue->SelectedLevel >= UnLockedLevels) return;
    SoundController::PlayClickSound();
    ++catalogue->SelectedLevel;
    Refresh();
}

void MissionSelectionUI::SelectPreLevel() {
    MissionManager* catalogue = MissionManager::Instance();
    if (!catalogue || catalogue->GetSelectedMission() == kBonusMission) return;
    if (catalogue->SelectedLevel <= 0) return;
    SoundController::PlayClickSound();
    --catalogue->SelectedLevel;
    Refresh();
}

// TotalLevels has to be set before UpdateLevelButtons runs, because that method reads it to decide
// which buttons are shown. A call in the middle of typing drops the old text and starts the new
// one from its first letter.
void MissionSelectionUI::UpdateCurrentMissionUI(const std::string& MissionName, bool /*isToPlayTypeSound*/) {
    MissionManager* catalogue = MissionManager::Instance();
    if (!catalogue) return;
    Mission = MissionName;
    const int level = catalogue->SelectedLevel;
    TotalLevels = catalogue->GetTotalLevel(MissionName);
    UnLockedLevels = catalogue->GetunLockedLevels(MissionName);
    UpdateLevelButtons();
    engine::SetLabel(LevelNoText, std::to_string(level + 1));
    engine::SetLabel(CashText, std::to_string(catalogue->GetReward(MissionName, level)));
    ObjectiveString.assign(catalogue->CurrentObjectiveText(MissionName, level));
    shown_.clear();
    if (MSG) MSG->SetText(shown_);
    typing_ = true;
    typed_ = 0;
    waitLeft_ = kFirstLetterDelay;
}

void MissionSelectionUI::UpdateLevelButtons() {
    MissionManager* catalogue = MissionManager::Instance();
    if (!catalogue) return;
    const int unlocked = catalogue->GetunLockedLevels(catalogue->GetSelectedMission());
    // A picture list that is too short yields null instead of reading past its end.
    auto picture = [this](int i) {
        return i < static_cast<int>(MissionsBtnBg.size()) ? MissionsBtnBg[static_cast<std::size_t>(i)] : nullptr;
    };
    for (std::size_t i = 0; i < SelectionButtons.size(); ++i) {
        engine::Button* button = SelectionButtons[i].get();
        if (!button) continue;
        // One row of buttons serves missions of different lengths: buttons past the
        // shown mission's last level are put away.
        button->gameObject().SetActive(static_cast<int>(i) < TotalLevels);
        // The unlocked value is an index, not a count: with 2, buttons 0, 1 and 2 can be pressed
        // and those from 3 on are locked.
        const bool locked = static_cast<int>(i) > unlocked;
        button->SetInteractable(!locked);
        if (auto* bg = button->gameObject().GetComponent<engine::Image>()) bg->SetSprite(picture(locked ? kLocked : kUnlocked));
        engine::Transform& tr = button->gameObject().transform();
        // The button's first child is visible only while its level is unlocked, so the order of
        // the children matters.
        if (tr.childCount() > 0) tr.GetChild(0)->gameObject().SetActive(!locked);
    }
    // This comes after the loop, which would otherwise paint the plain unlocked or locked picture
    // over the selected one. A selected level outside the button list highlights nothing.
    const int selected = catalogue->SelectedLevel;
    if (selected >= 0 && selected < static_cast<int>(SelectionButtons.size())) {
        if (engine::Button* button = SelectionButtons[static_cast<std::size_t>(selected)].get())
            if (auto* bg = button->gameObject().GetComponent<engine::Image>()) bg->SetSprite(picture(kSelected));
    }
}

void MissionSelectionUI::ShowSelectedPage() {
    MissionManager* catalogue = MissionManager::Instance();
    if (!levelPages || !catalogue) return;
    levelPages->GoToPage(kits::PageScroller::PageForItem(catalogue->SelectedLevel, kLevelsPerPage));
}

// At most one character appears per frame, because the wait is set afresh and its overshoot is not
// carried over. With a pause of 0.02 s and frames of 0.05 s, that makes 20 characters a second,
// not 50.
void MissionSelectionUI::Update() {
    if (!typing_) return;
    waitLeft_ -= engine::Time::deltaTime();
    if (waitLeft_ > 0.0f) return;
    // Tested only once the wait has run out, so isTyping stays true for one more letterPause after
    // the last letter. An empty objective ends here after the first 0.1 s.
    if (typed_ >= ObjectiveString.size()) {
        typing_ = false;  // the wait after the last letter is over
        return;
    }
    shown_.push_back(ObjectiveString[typed_++]);
    if (MSG) MSG->SetText(shown_);
    waitLeft_ = letterPause;
}

} // namespace game
