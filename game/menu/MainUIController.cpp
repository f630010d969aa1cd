/*
 * Runs the main menu as a set of screens picked by name. OpenMenu is the way in: ScreenOf turns
 * the name into an index, ShowMenuScreen chooses the layout and ShowScreen applies it, while a
 * name of no screen is tried as a command. LastVisitScreens holds the way back for
 * BackButtonPressed, and LastMenu stops the same screen from being opened twice in a row. Awake
 * has to come before Start, because it prepares the selection UI and the history that the first
 * OpenMenu uses. "StartGame" hands over to LoadingRoutine, which loads the level or brings the
 * menu back with a pop-up.
 */
#include "game/menu/MainUIController.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/app/Application.h"
#include "engine/app/TraceLog.h"
#include "engine/assets/SpriteCodec.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/campaign/MissionManager.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/campaign/MissionNames.h"
#include "game/economy/StoreManager.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/MissionSelectionUI.h"
#include "game/menu/PopUpHooks.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SoundController.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

// The values index MenuScreens, and those from 0 to 3 are also the numbers of the matching top
// bars, so the order must follow the lists filled in for this component.
enum Screen { kMainMenu = 0, kModeSelection = 1, kMissionSelection = 2, kWeaponSelection = 3, kCashStore = 4 };

// These names are matched exactly, and they are also what the history and LastMenu store, so a
// changed name must change wherever OpenMenu is called with it.
constexpr const char* kMainMenuName = "MainMenu";
constexpr const char* kModeSelectionName = "ModeSelection";
constexpr const char* kMissionSelectionName = "MissionSelection";
constexpr const char* kWeaponSelectionName = "WeaponSelection";
constexpr const char* kCashStoreName = "CashStore";
constexpr const char* kCampaign = kCampaignMission;

// Objects that are not assigned are skipped, so a menu without one of the panels still works.
void ShowMenuObject(const engine::Handle<engine::GameObject>& obj, bool visible) {
    if (obj) obj->SetActive(visible);
}

} // namespace

// The strings are the names the members are registered under, independent of the C++ identifiers.
// The spare names and the coroutine handle are left out because they only matter while the menu
// runs.
void MainUIController::Reflect(engine::TypeBuilder<MainUIController>& t) {
    t.Field("backButtonRefs", &MainUIController::backButtonRefs)
        .Field("PopUp", &MainUIController::PopUp)
        .Field("PopUp2", &MainUIController::PopUp2)
        .Field("ExitPanel", &MainUIController::ExitPanel)
        .Field("SoundSettingPanel", &MainUIController::SoundSettingPanel)
        .Field("Music", &MainUIController::Music)
        .Field("Sound", &MainUIController::Sound)
        .Field("onOffSprite", &MainUIController::onOffSprite)
        .Field("TotalCoins", &MainUIController::TotalCoins)
        .Field("totalCashText", &MainUIController::totalCashText)
        .Field("TotalXP", &MainUIController::TotalXP)
        .Field("FreeCashPanel", &MainUIController::FreeCashPanel)
        .Field("FreeCashVideoCompletePanel", &MainUIController::FreeCashVideoCompletePanel)
        .Field("FreeCashVideoFailedPanel", &MainUIController::FreeCashVideoFailedPanel)
        .Field("MenuScreens", &MainUIController::MenuScreens)
        .Field("topBars", &MainUIController::topBars)
        .Field("LoadingPanle", &MainUIController::LoadingPanle)
        .Field("LoadingBar", &MainUIController::LoadingBar)
        .Field("ref_SelectionUI", &MainUIController::ref_SelectionUI)
        .Field("modeDifficulty", &MainUIController::modeDifficulty)
        .Field("checkedBox", &MainUIController::checkedBox)
        .Field("uncheckedBox", &MainUIController::uncheckedBox)
        .Field("mainCanvas", &MainUIController::mainCanvas)
        .Field("mainCamera", &MainUIController::mainCamera)
        .Field("allLayers", &MainUIController::allLayers)
        .Field("excludingEnvLayer", &MainUIController::excludingEnvLayer)
        .Field("LastVisitScreens", &MainUIController::LastVisitScreens)
        .Field("LastMenu", &MainUIController::LastMenu)
        .Field("isLoadingStart", &MainUIController::isLoadingStart)
        .Method("OpenMenu", &MainUIController::OpenMenu)
        .Method("BackButtonPressed", &MainUIController::BackButtonPressed)
        .Method("ModeDifficulty", &MainUIController::ModeDifficulty)
        .Method("MusicClicked", &MainUIController::MusicClicked)
        .Method("SoundClicked", &MainUIController::SoundClicked)
        .Method("ShowRewardVideos", &MainUIController::ShowRewardVideos)
        .Method("ShowVideoIFAvailble", &MainUIController::ShowVideoIFAvailble)
        .Method("ShowRewardSecuessPopUp", &MainUIController::ShowRewardSecuessPopUp)
        .Method("DisablFreeCashPopUp", &MainUIController::DisablFreeCashPopUp)
        .Method("updateTotalCoinsText", &MainUIController::updateTotalCoinsText)
        .Method("UpdateXPText", &MainUIController::UpdateXPText)
        .Method("YesBtnPressed", &MainUIController::YesBtnPressed)
        .Method("NoBtnPressed", &MainUIController::NoBtnPressed)
        .Method("PrivacyPolicyURL", &MainUIController::PrivacyPolicyURL)
        .Method("ButtonClickMusic", &MainUIController::ButtonClickMusic)
        .Method("IsOnBackButton", &MainUIController::IsOnBackButton)
        .Method("enableTopBars", &MainUIController::enableTopBars)
        .Method("DisablAllScreens", &MainUIController::DisablAllScreens);
}

void MainUIController::Awake() {
    // The waits in LoadingRoutine count game time, so a time scale of 0 carried over from earlier
    // play would hold the level load forever.
    engine::Time::SetTimeScale(1.0f);
    if (!ref_SelectionUI) ref_SelectionUI = engine::FindObjectOfType<MissionSelectionUI>(true);
    // The pop-up's "FreeCash" action reaches this menu through the hook.
    PopUpHooks::InstallFreeCash(this, [this] { ShowVideoIFAvailble(); });
    // The history never holds more than the five screens; its room is taken once.
    LastVisitScreens.reserve(kScreenCount);
    // Names move between the history and this list and a new string is made only when no spare is
    // left, so five places are enough here too.
    spareNames_.reserve(kScreenCount);
}

void MainUIController::Start() {
    if (SoundManager::isSoundOn()) {
        if (SoundController* sc = SoundController::Instance()) sc->PlayMainMenuMusic();
    }
    MissionManager* catalogue = MissionManager::Instance();
    // LastMenu is normally still empty here, so the first screen passes the repeat test in
    // OpenMenu and gets laid out.
    OpenMenu(catalogue ? catalogue->CurrentMenu : std::string(kMainMenuName));
    updateTotalCoinsText();
    UpdateXPText();
    SetSwitchPictures();
    ShowRateUsReminder();
}

// The countdown drops by one for each level start in OpenMenu and is checked when the menu starts.
// After a draw of 4, the fourth level start brings it to 0, and the next menu start draws a new
// value and shows the offer. The new value is drawn even when no pop-up template is set.
void MainUIController::ShowRateUsReminder() {
    int& countdown = MissionManager::showRateUsPupRandomly.get();
    if (countdown > 0) return;
    countdown = engine::Random::Range(4, 6);
    if (PopUp)
        OpenPopUp(PopUp, "RATE US", "Rate us 5- Stars to help make our game even more awesome. Thanks!", "RATE US",
                  "RATEUS", true);
}

// Pictures 0 and 1 belong to music on and off, 2 and 3 to sound on and off. A list that is too
// short gives a null sprite instead of an access past its end.
void MainUIController::SetSwitchPictures() {
    auto picture = [this](std::size_t i) { return i < onOffSprite.size() ? onOffSprite[i] : nullptr; };
    if (Music) Music->SetSprite(picture(SoundManager::isMusicOn() ? 0 : 1));
    if (Sound) Sound->SetSprite(picture(SoundManager::isSoundOn() ? 2 : 3));
}

void MainUIController::OpenMenu(const std::string& Menu) {
    // LastMenu is set for screens but not for commands, so "Settings" can be run again and again
    // while a second "CashStore" in a row does nothing, not even the click.
    if (Menu == LastMenu) return;
    ButtonClickMusic();

    const int screen = ScreenOf(Menu);
    if (screen >= 0) {
        DisablAllScreens();
        LastMenu = Menu;
        // Going to the main screen starts a new path: the history is emptied here and then
        // receives "MainMenu" as its single entry below.
        if (screen == kMainMenu) ClearHistory();
        // From an empty history, "MissionSelection" leaves MainMenu, ModeSelection,
        // MissionSelection. "WeaponSelection" or "CashStore" leaves just itself, and back from
        // there takes the short-history path to the main menu.
        if (LastVisitScreens.empty()) {
            // Entering deeper than the main screen seeds the screens above it, so back
            // walks the way a player would have come.
            if (screen == kModeSelection || screen == kMissionSelection) PushHistory(kMainMenuName);
            if (screen == kMissionSelection) PushHistory(kModeSelectionName);
        }
        // A name already in the history is not added again, which is what keeps the list within
        // the five screens.
        if (std::find(LastVisitScreens.begin(), LastVisitScreens.end(), Menu) == LastVisitScreens.end())
            PushHistory(Menu);
        ShowMenuScreen(screen);
        return;
    }

    // From here on the name is a command. These branches leave LastMenu and the history alone, so
    // LoadingRoutine can still find the screen to return to.
    if (Menu == "StartGame") {
        DisablAllScreens();
        ShowMenuObject(LoadingPanle, true);
        // A repeated press keeps the loading panel up but neither starts a second load nor lowers
        // the rate-us countdown again.
        if (isLoadingStart) return;
        --MissionManager::showRateUsPupRandomly.get();
        isLoadingStart = true;
        loadingRoutine_ = StartCoroutine(LoadingRoutine());
    } else if (Menu == "Settings") {
        ShowMenuObject(SoundSettingPanel, true);
    } else if (Menu == "ExitSettings") {
        ShowMenuObject(SoundSettingPanel, false);
    } else if (Menu == "QuitGamePanel") {
        if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->ShowSettingMenuAd();
        ShowMenuObject(ExitPanel, true);
    } else if (Menu == "RateUs") {
        engine::Application::OpenURL(engine::BuildSettings::Get("storeDetailsUrl") + engine::Application::identifier());
    } else if (Menu == "MoreGames") {
        engine::Application::OpenURL(engine::BuildSettings::Get("publisherPageUrl"));
    }
}

// Canvas mode, camera layers and back button are set on every call, so nothing of them carries
// over from the previous screen. The caller hides the other screens first, as this one only turns
// its own on.
void MainUIController::ShowScreen(int index, bool cameraMode, int layers, int topBar, bool backButton) {
    if (index < static_cast<int>(MenuScreens.size())) ShowMenuObject(MenuScreens[static_cast<std::size_t>(index)], true);
    if (mainCanvas)
        mainCanvas->SetRenderMode(cameraMode ? engine::Canvas::kScreenSpaceCamera : engine::Canvas::kScreenSpaceOverlay);
    if (mainCamera) mainCamera->cullingMask = layers;
    if (topBar >= 0) enableTopBars(topBar);
    IsOnBackButton(backButton);
}

// The last history entry is the current screen and the one before it is the target. With MainMenu,
// ModeSelection, MissionSelection the target is ModeSelection and MissionSelection is dropped.
// With fewer than two entries there is no target, so the quit panel is hidden and the main menu
// opened.
void MainUIController::BackButtonPressed() {
    if (LastVisitScreens.size() < 2) {
        ShowMenuObject(ExitPanel, false);
        OpenMenu(kMainMenuName);
        return;
    }
    // Read before the removal below shortens the list.
    const int screen = ScreenOf(LastVisitScreens[LastVisitScreens.size() - 2]);
    spareNames_.push_back(std::move(LastVisitScreens.back()));
    LastVisitScreens.pop_back();
    // Without this, the screen just left would still count as the last one opened, and OpenMenu
    // would ignore a request to enter it again.
    LastMenu.clear();
    DisablAllScreens();
    ButtonClickMusic();

    ShowMenuScreen(screen);  // an unknown name leaves every screen hidden
}

int MainUIController::ScreenOf(const std::string& name) {
    if (name == kMainMenuName) return kMainMenu;
    if (name == kModeSelectionName) return kModeSelection;
    if (name == kMissionSelectionName) return kMissionSelection;
    if (name == kWeaponSelectionName) return kWeaponSelection;
    if (name == kCashStoreName) return kCashStore;
    return -1;
}

// Weapon selection is the one screen drawn with the canvas in camera mode, and the main menu the
// one that uses allLayers. The cash store passes -1 and so keeps the top bar of the screen before
// it. The two selection screens refresh their mission display before they appear.
void MainUIController::ShowMenuScreen(int screen) {
    switch (screen) {
    case kMainMenu: ShowScreen(kMainMenu, false, allLayers, 0, false); break;
    case kModeSelection:
        RefreshSelectionUI();
        ShowScreen(kModeSelection, false, excludingEnvLayer, 1, true);
        RefreshDifficultyBoxes();
        break;
    case kMissionSelection:
        RefreshSelectionUI();
        ShowScreen(kMissionSelection, false, excludingEnvLayer, 2, true);
        break;
    case kWeaponSelection: ShowScreen(kWeaponSelection, true, excludingEnvLayer, 3, true); break;
    case kCashStore: ShowScreen(kCashStore, false, excludingEnvLayer, -1, true); break;
    default: break;
    }
}

void MainUIController::ClearHistory() {
    // The names go to the spares with their storage, so the next visits take no memory.
    for (std::string& name : LastVisitScreens) spareNames_.push_back(std::move(name));
    LastVisitScreens.clear();
}

// A spare string is reused when there is one, and assign writes over its old text within the
// storage it already has. The name must not point into the history or the spares, because both
// lists change before it is read.
void MainUIController::PushHistory(std::string_view name) {
    if (spareNames_.empty()) {
        LastVisitScreens.emplace_back(name);
        return;
    }
    LastVisitScreens.push_back(std::move(spareNames_.back()));
    spareNames_.pop_back();
    LastVisitScreens.back().assign(name);
}

void MainUIController::RefreshSelectionUI() {
    MissionManager* catalogue = MissionManager::Instance();
    if (ref_SelectionUI && catalogue) ref_SelectionUI->UpdateCurrentMissionUI(catalogue->GetSelectedMission(), false);
}

// The preference is the source of the boxes' state, and a first visit stores the first difficulty.
// A stored value equal to kDifficulties[1] gives checked = 1, so box 1 gets the checked picture
// and boxes 0 and 2 the unchecked one.
void MainUIController::RefreshDifficultyBoxes() {
    if (!engine::PlayerPrefs::HasKey(PrefKeys::DifficultyLevel))
        engine::PlayerPrefs::SetString(PrefKeys::DifficultyLevel, kDifficulties[0]);
    const std::string stored = engine::PlayerPrefs::GetString(PrefKeys::DifficultyLevel);
    int checked = -1;
    for (int i = 0; i < 3; ++i)
        if (stored == kDifficulties[i]) checked = i;
    if (checked < 0) return;  // an unknown value leaves the boxes as they are
    for (std::size_t i = 0; i < modeDifficulty.size() && i < 3; ++i)
        if (modeDifficulty[i]) modeDifficulty[i]->SetSprite(static_cast<int>(i) == checked ? checkedBox : uncheckedBox);
}

void MainUIController::ModeDifficulty(const std::string& difficultyLevel) {
    // Stored first, since RefreshDifficultyBoxes takes the choice from the preference and not from
    // an argument.
    engine::PlayerPrefs::SetString(PrefKeys::DifficultyLevel, difficultyLevel);
    RefreshDifficultyBoxes();
    ButtonClickMusic();
}

// The stored flag runs opposite to what one may expect: 1 is passed to switch music off and 0 to
// switch it on. SoundClicked uses the same convention. The picture index follows the new state,
// not the one just tested.
void MainUIController::MusicClicked() {
    ButtonClickMusic();
    auto picture = [this](std::size_t i) { return i < onOffSprite.size() ? onOffSprite[i] : nullptr; };
    SoundController* sc = SoundController::Instance();
    if (SoundManager::isMusicOn()) {
        if (Music) Music->SetSprite(picture(1));
        SoundManager::setMusic(1);
        if (sc) sc->StopMusic();
    } else {
        if (Music) Music->SetSprite(picture(0));
        SoundManager::setMusic(0);
        if (sc) sc->PlayMainMenuMusic();
    }
}

void MainUIController::SoundClicked() {
    ButtonClickMusic();
    auto picture = [this](std::size_t i) { return i < onOffSprite.size() ? onOffSprite[i] : nullptr; };
    if (SoundManager::isSoundOn()) {
        if (Sound) Sound->SetSprite(picture(3));
        SoundManager::setSound(1);
    } else {
        if (Sound) Sound->SetSprite(picture(2));
        SoundManager::setSound(0);
    }
}

// The pop-up becomes a child of the canvas object, or goes to the root when no canvas is assigned.
// False also comes back when the template yields no object.
bool MainUIController::OpenPopUp(const engine::TemplateRef& popUp, const std::string& title, const std::string& msg,
                                 const std::string& button, const std::string& action, bool exitButton) {
    if (!popUp) return false;
    engine::Transform* parent = mainCanvas ? &mainCanvas->gameObject().transform() : nullptr;
    engine::GameObject* obj = engine::Instantiate(popUp, parent);
    if (!obj) return false;
    if (auto* box = obj->GetComponent<GenericPopUp>()) box->SetPopUp(title, msg, button, action, exitButton);
    return true;
}

// The "FreeCash" action leads back here: the pop-up's main button calls the hook installed in
// Awake, which runs ShowVideoIFAvailble. Declining closes the pop-up without reaching that hook.
void MainUIController::ShowRewardVideos() {
    ButtonClickMusic();
    OpenPopUp(PopUp, "FREE CASH", "WATCH VIDEO AD TO GET 500 FREE CASH", "WATCH ADS", "FreeCash", true);
}

void MainUIController::ShowVideoIFAvailble() {
    // The ad orchestrator starts the video and later calls ShowRewardSecuessPopUp;
    // without one no video is started.
    if (PopUpHooks::rewardedVideo("FreeCash")) return;
    ShowFreeCashPanel(false);
}

// Adds no cash itself; it rereads the total so that the labels are current when the success panel
// appears.
void MainUIController::ShowRewardSecuessPopUp() {
    updateTotalCoinsText();
    ShowFreeCashPanel(true);
}

// Both result panels are set on each call, so a failure shown earlier cannot stay visible beside a
// later success.
void MainUIController::ShowFreeCashPanel(bool success) {
    ShowMenuObject(FreeCashPanel, true);
    ShowMenuObject(FreeCashVideoCompletePanel, success);
    ShowMenuObject(FreeCashVideoFailedPanel, !success);
}

void MainUIController::DisablFreeCashPopUp() {
    ButtonClickMusic();
    ShowMenuObject(FreeCashPanel, false);
    ShowMenuObject(FreeCashVideoCompletePanel, false);
    ShowMenuObject(FreeCashVideoFailedPanel, false);
}

// The wallet has precedence, and the stored preference stands in when no StoreManager exists. A
// total of 500 gives "500" on the plain label and "TOTAL CASH: 500" on the others.
void MainUIController::updateTotalCoinsText() {
    StoreManager* wallet = StoreManager::Instance();
    const int cash = wallet ? wallet->GetTotalCoins() : engine::PlayerPrefs::GetInt(PrefKeys::TotalCoins);
    const std::string number = std::to_string(cash);
    engine::SetLabel(TotalCoins, number);
    for (const auto& label : totalCashText) engine::SetLabel(label, kCashPrefix + number);
}

void MainUIController::UpdateXPText() {
    StoreManager* wallet = StoreManager::Instance();
    engine::SetLabel(TotalXP, std::to_string(wallet ? wallet->GetTotalXP() : engine::PlayerPrefs::GetInt(PrefKeys::TotalXP)));
}

void MainUIController::YesBtnPressed() {
    ButtonClickMusic();
    engine::Application::Quit();
}

void MainUIController::NoBtnPressed() {
    ButtonClickMusic();
    ShowMenuObject(ExitPanel, false);
    // The engine keeps every loaded template for the run; there is nothing to release.
}

void MainUIController::PrivacyPolicyURL() { engine::Application::OpenURL(engine::BuildSettings::Get("privacyPolicyUrl")); }

void MainUIController::ButtonClickMusic() { SoundController::PlayClickSound(); }

void MainUIController::IsOnBackButton(bool isOn) { ShowMenuObject(backButtonRefs, isOn); }

// Shows the bar at the index and hides the rest: with four bars, 2 leaves just the third visible.
// An index outside the list hides them all.
void MainUIController::enableTopBars(int index) {
    for (std::size_t i = 0; i < topBars.size(); ++i)
        if (topBars[i]) topBars[i]->gameObject().SetActive(static_cast<int>(i) == index);
}

void MainUIController::DisablAllScreens() {
    for (const auto& screen : MenuScreens) ShowMenuObject(screen, false);
}

// Ad, pause and load follow each other behind the loading panel. On success isLoadingStart stays
// true, so no further load can be started from this menu; only the failure path resets it.
engine::Routine MainUIController::LoadingRoutine() {
    MissionManager* catalogue = MissionManager::Instance();
    if (catalogue && catalogue->GetSelectedMission() == kCampaign) {
        if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) {
            try {
                ads->LevelLoadingAd();
            } catch (...) {
                // An ad that fails never holds up the level.
            }
        }
    }
    co_await engine::WaitForSeconds(kLoadStartDelay);

    // Looked up again because the wait suspends the routine, and the manager found before it may
    // be gone by now.
    catalogue = MissionManager::Instance();
    const std::string scene = catalogue ? catalogue->GetSceneName() : std::string();
    std::shared_ptr<engine::AsyncOperation> load;
    try {
        // An empty name is thrown into the handler below, so a level without a scene ends the same
        // way as one whose load throws.
        if (scene.empty()) throw std::runtime_error("the selected level names no scene");
        load = engine::SceneManager::LoadSceneAsync(scene);
    } catch (const std::exception& e) {
        // A level that cannot load leaves the menu usable: back to the screen the
        // player came from, with a pop-up that says so.
        engine::Debug::LogError("Level scene \"" + scene + "\" cannot be loaded: " + e.what());
        engine::TraceLog::Event("level_error", {{"text", "level scene \"" + scene + "\" cannot be loaded: " + e.what()}});
        ShowMenuObject(LoadingPanle, false);
        // Reset so that "StartGame" works again after the failure.
        isLoadingStart = false;
        // A copy is needed because LastMenu is cleared next, and it is cleared because OpenMenu
        // would otherwise return at once for the same name. After a back press LastMenu is already
        // empty, and the main menu is used.
        const std::string back = LastMenu.empty() ? std::string(kMainMenuName) : LastMenu;
        LastMenu.clear();
        OpenMenu(back);
        OpenPopUp(PopUp, "LEVEL NOT AVAILABLE", "This level cannot be loaded. Please choose another one.", "OK", "OK",
                  false);
        co_return;
    }
    // The bar is polled every 0.2 s of game time and not each frame. A missing bar affects the
    // display alone, as the loop waits for isDone either way.
    while (!load->isDone()) {
        if (LoadingBar) LoadingBar->SetFillAmount(load->progress());
        co_await engine::WaitForSeconds(kProgressStep);
    }
}

} // namespace game
