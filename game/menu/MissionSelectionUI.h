#pragma once
// The mission selection screen of the main menu: one button per level of the
// selected mission with locked levels greyed out, the selected level's number and
// cash reward, and its objective typed out letter by letter. The selected level
// lives in the catalogue; this screen rebuilds itself from the catalogue and the
// preference store on every refresh.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Button;
class Sprite;
class Text;
} // namespace engine

namespace kits {
class PageScroller;
}

namespace game {

class MainUIController;

class MissionSelectionUI : public engine::Component {
public:
    static constexpr int kLevelsPerPage = 4;
    static constexpr const char* kBonusMission = "Bonus Mission";

    int TotalLevels = 1;
    int UnLockedLevels = 0;
    std::string ObjectiveString;
    std::string Mission;
    engine::Handle<engine::Text> MSG;
    engine::Handle<engine::Text> LevelNoText;
    engine::Handle<engine::Text> CashText;
    float letterPause = 0.02f;
    std::vector<engine::Handle<engine::Button>> SelectionButtons;
    std::vector<const engine::Sprite*> MissionsBtnBg;  // unlocked, selected, locked
    engine::Handle<MainUIController> ref_MainUIController;
    // The pages of level buttons; each time it is enabled it shows the selected level's page.
    engine::Handle<kits::PageScroller> levelPages;

    void Start() override;
    void Update() override;

    void SelectedMission(const std::string& MissionName);
    void LevelSelectionPressed(int level);
    void SelectNextLevel();
    void SelectPreLevel();
    // Rebuilds the screen for that mission; the second argument is not used.
    void UpdateCurrentMissionUI(const std::string& MissionName, bool isToPlayTypeSound);
    // The same, callable by name with the mission alone.
    void UpdateCurrentMissionUI(const std::string& MissionName) { UpdateCurrentMissionUI(MissionName, false); }
    // Puts the page holding the selected level in view (bound to the scroller's onEnabled).
    void ShowSelectedPage();

    bool isTyping() const { return typing_; }

    static void Reflect(engine::TypeBuilder<MissionSelectionUI>& t);

private:
    void UpdateLevelButtons();
    void Refresh();

    // The typing of the objective, a letter per wait of game time: 0.1 s before the
    // first, letterPause after each. Kept in members, so a refresh allocates nothing
    // once the texts have been shown.
    bool typing_ = false;
    std::size_t typed_ = 0;
    float waitLeft_ = 0.0f;
    std::string shown_;
};

} // namespace game
