#pragma once
// The main menu: five full screens switched by name (main menu, mode selection,
// mission selection, weapon selection, cash store) with a history for the back
// button, the cash and experience labels, the music and sound switches, the
// deathmatch difficulty boxes, the free-cash video offer, the rate-us reminder, the
// quit confirmation and, at the end, the chosen level loaded behind the loading bar.
// Every menu button is bound to one of its operations, mostly with a menu name.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/content/TemplateRef.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Camera;
class Canvas;
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

class MissionSelectionUI;

class MainUIController : public engine::Component {
public:
    static constexpr const char* kCashPrefix = "TOTAL CASH: ";
    static constexpr int kScreenCount = 5;
    static constexpr float kLoadStartDelay = 2.0f;   // game time before the level load starts
    static constexpr float kProgressStep = 0.2f;     // game time between bar updates

    engine::Handle<engine::GameObject> backButtonRefs;
    engine::TemplateRef PopUp;    // offers and questions
    engine::TemplateRef PopUp2;   // congratulations
    engine::Handle<engine::GameObject> ExitPanel;
    engine::Handle<engine::GameObject> SoundSettingPanel;
    engine::Handle<engine::Image> Music;
    engine::Handle<engine::Image> Sound;
    std::vector<const engine::Sprite*> onOffSprite;  // music on, music off, sound on, sound off
    engine::Handle<engine::Text> TotalCoins;
    std::vector<engine::Handle<engine::Text>> totalCashText;
    engine::Handle<engine::Text> TotalXP;
    engine::Handle<engine::GameObject> FreeCashPanel;
    engine::Handle<engine::GameObject> FreeCashVideoCompletePanel;
    engine::Handle<engine::GameObject> FreeCashVideoFailedPanel;
    // 0 main menu, 1 mode selection, 2 mission selection, 3 weapon selection, 4 cash store
    std::vector<engine::Handle<engine::GameObject>> MenuScreens;
    std::vector<engine::Handle<engine::Image>> topBars;  // one per screen 0..3
    engine::Handle<engine::GameObject> LoadingPanle;
    engine::Handle<engine::Image> LoadingBar;
    engine::Handle<MissionSelectionUI> ref_SelectionUI;
    std::vector<engine::Handle<engine::Image>> modeDifficulty;  // "Easy", "Medium", "Hard"
    const engine::Sprite* checkedBox = nullptr;
    const engine::Sprite* uncheckedBox = nullptr;
    engine::Handle<engine::Canvas> mainCanvas;
    engine::Handle<engine::Camera> mainCamera;
    int allLayers = -1;
    int excludingEnvLayer = -1;
    std::vector<std::string> LastVisitScreens;

    void Awake() override;
    void Start() override;

    // Opens a screen or runs a menu command by name; the name opened last does nothing.
    void OpenMenu(const std::string& Menu);
    void BackButtonPressed();
    void ModeDifficulty(const std::string& difficultyLevel);
    void MusicClicked();
    void SoundClicked();
    void ShowRewardVideos();
    void ShowVideoIFAvailble();
    void ShowRewardSecuessPopUp();
    void DisablFreeCashPopUp();
    void updateTotalCoinsText();
    void UpdateXPText();
    void YesBtnPressed();
    void NoBtnPressed();
    void PrivacyPolicyURL();
    void ButtonClickMusic();
    void IsOnBackButton(bool isOn);
    void enableTopBars(int index);
    void DisablAllScreens();

    const std::string& lastMenu() const { return LastMenu; }
    bool loadingStarted() const { return isLoadingStart; }

    static void Reflect(engine::TypeBuilder<MainUIController>& t);

private:
    // Shows screen `index` with its canvas mode, camera layers, top bar (-1 leaves
    // them) and back button.
    void ShowScreen(int index, bool cameraMode, int layers, int topBar, bool backButton);
    // The screen a menu name opens, or -1 for a name of no screen.
    static int ScreenOf(const std::string& name);
    // Shows one of the menu's screens as it is laid out (a screen of -1 shows nothing).
    void ShowMenuScreen(int screen);
    void RefreshSelectionUI();
    void ClearHistory();
    void PushHistory(std::string_view name);
    void RefreshDifficultyBoxes();
    void SetSwitchPictures();
    void ShowRateUsReminder();
    // Creates a pop-up from `popUp` under the menu canvas and fills it; false when the
    // template is missing.
    bool OpenPopUp(const engine::TemplateRef& popUp, const std::string& title, const std::string& msg,
                   const std::string& button, const std::string& action, bool exitButton);
    void ShowFreeCashPanel(bool success);
    engine::Routine LoadingRoutine();

    std::string LastMenu;
    bool isLoadingStart = false;
    std::vector<std::string> spareNames_;  // names taken off the history, kept with their storage
    engine::Coroutine loadingRoutine_;
};

} // namespace game
