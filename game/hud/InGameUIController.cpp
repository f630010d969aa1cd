/*
 * Runs the HUD from button handlers, calls by the in-game controller and coroutines that wait
 * between steps. The time scale is shared state: PauseMenu and OpenGrenadeVideoPanel set it to 0,
 * while TAPTOPlay, ResumeGameAfterVideo and Home set it to 1. Waits here are in game time, except
 * for the typing of the objective, which uses real time. Both pause and result panels come from
 * CreatePanel, which records them in currentPanel. A mission end passes through a Start function
 * that picks the routine's owner, then a delay, then ShowResult.
 */
#include "game/hud/InGameUIController.h"

#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/format/Format.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/BaseUI.h"
#include "game/hud/SceneLoadRoutine.h"
#include "game/menu/PopUpHooks.h"
#include "game/player/InputControl.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SceneNames.h"
#include "game/shell/SoundController.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/SmoothMouseLook.h"

namespace game {

namespace {

const engine::Resources::Name kPausePanel{"PrefabUI/PausePanel"};
const engine::Resources::Name kCompletedPanel{"PrefabUI/MissionCompleted"};
const engine::Resources::Name kFailedPanel{"PrefabUI/MissionFailed"};
constexpr float kSettleTime = 3.0f;        // game time before a pause opens at once
constexpr float kEarlyPauseDelay = 2.0f;   // game time from an early pause to the menu
constexpr float kTypingStep = 0.04f;       // real time per typed character
constexpr float kCompletedDelay = 2.0f;    // game time from the last kill to the panel
constexpr float kFailedDelay = 1.5f;       // game time from the death to the panel
constexpr float kDefaultSensitivity = 1.5f;
constexpr const char* kGrenadeReward = "Grenade";

// Lets the handlers switch optional scene objects without testing each reference first; an empty
// handle changes nothing.
void Show(const engine::Handle<engine::GameObject>& object, bool show) {
    if (object) object->SetActive(show);
}

void ShowKitCanvas(bool show) {
    if (InGameController* controller = InGameController::Instance()) controller->IsOnKitCanvas(show);
}

} // namespace

// The strings are a contract of their own: "MissionCompleted" and "LevelFailed" bind the Start
// functions rather than the routines of the same name, and pauseClicked passes "PauseMenu" to
// Invoke, so that entry and that string must stay in step.
void InGameUIController::Reflect(engine::TypeBuilder<InGameUIController>& t) {
    t.Field("objectivePanel", &InGameUIController::objectivePanel)
        .Field("objectiveText", &InGameUIController::objectiveText)
        .Field("objectiveBtn", &InGameUIController::objectiveBtn)
        .Field("AutoFireObjects", &InGameUIController::AutoFireObjects)
        .Field("ArmorHealthObject", &InGameUIController::ArmorHealthObject)
        .Field("ArmorHealthText", &InGameUIController::ArmorHealthText)
        .Field("totalArmorText", &InGameUIController::totalArmorText)
        .Field("currentPanel", &InGameUIController::currentPanel)
        .Field("Canvas_Ref", &InGameUIController::Canvas_Ref)
        .Field("JoyStick", &InGameUIController::JoyStick)
        .Field("FPSPlayerComponent", &InGameUIController::FPSPlayerComponent)
        .Field("fpsInputControlComponent", &InGameUIController::fpsInputControlComponent)
        .Field("ref_SmoothMouseLook", &InGameUIController::ref_SmoothMouseLook)
        .Field("GrandeCount", &InGameUIController::GrandeCount)
        .Field("GrenadeVideoPanel", &InGameUIController::GrenadeVideoPanel)
        .Field("VideoPanelRoot", &InGameUIController::VideoPanelRoot)
        .Field("VideoNotAvaiblePanel", &InGameUIController::VideoNotAvaiblePanel)
        .Field("VideoSuccessfulPanle", &InGameUIController::VideoSuccessfulPanle)
        .Field("HostageRescue", &InGameUIController::HostageRescue)
        .Field("rescueSlider", &InGameUIController::rescueSlider)
        .Field("DefuseBombButton", &InGameUIController::DefuseBombButton)
        .Method("ShowDefuseButton", &InGameUIController::ShowDefuseButton)
        .Field("TDM_Result", &InGameUIController::TDM_Result)
        .Field("TDM_ResultStatus", &InGameUIController::TDM_ResultStatus)
        .Field("victory", &InGameUIController::victory)
        .Field("defeat", &InGameUIController::defeat)
        .Field("tie", &InGameUIController::tie)
        .Field("playerTeamKillText", &InGameUIController::playerTeamKillText)
        .Field("enemyTeamKillText", &InGameUIController::enemyTeamKillText)
        .Field("playerTeamKillTextOnResultPage", &InGameUIController::playerTeamKillTextOnResultPage)
        .Field("enemyTeamKillTextOnResultPage", &InGameUIController::enemyTeamKillTextOnResultPage)
        .Field("waitForSceneToLoadComplete", &InGameUIController::waitForSceneToLoadComplete)
        .Field("isPausePressOnStart", &InGameUIController::isPausePressOnStart)
        .Field("ifNotLoading", &InGameUIController::ifNotLoading)
        .Field("loadingBar", &InGameUIController::loadingBar)
        .Field("loadingPanel", &InGameUIController::loadingPanel)
        .Method("WaitForTap", &InGameUIController::WaitForTap)
        .Method("DisableWaitForTap", &InGameUIController::DisableWaitForTap)
        .Method("SetAutoFireOnStart", &InGameUIController::SetAutoFireOnStart)
        .Method("MissionCompleted", &InGameUIController::StartMissionCompleted)
        .Method("LevelFailed", &InGameUIController::StartLevelFailed)
        .Method("DeActivateArmor", &InGameUIController::DeActivateArmor)
        .Method("UpdateArmorHealth", &InGameUIController::UpdateArmorHealth)
        .Method("OpenGrenadeVideoPanel", &InGameUIController::OpenGrenadeVideoPanel)
        .Method("UpdateGrenadeText", &InGameUIController::UpdateGrenadeText)
        .Method("OpenVideoSuccessful", &InGameUIController::OpenVideoSuccessful)
        .Method("pauseClicked", &InGameUIController::pauseClicked)
        .Method("PauseMenu", &InGameUIController::PauseMenu)
        .Method("TAPTOPlay", &InGameUIController::TAPTOPlay)
        .Method("IsAutoFire", &InGameUIController::IsAutoFire)
        .Method("ApplyArmor", &InGameUIController::ApplyArmor)
        .Method("GrenadeThrow", &InGameUIController::GrenadeThrow)
        .Method("WatchVideoToGetGrenade", &InGameUIController::WatchVideoToGetGrenade)
        .Method("ResumeGameAfterVideo", &InGameUIController::ResumeGameAfterVideo)
        .Method("Home", &InGameUIController::Home)
        .Method("DistroyThis", &InGameUIController::DistroyThis);
}

void InGameUIController::Start() {
    // References set by the scene win; the search runs only for those left empty.
    if (!ref_SmoothMouseLook) ref_SmoothMouseLook = engine::FindObjectOfType<kits::SmoothMouseLook>();
    if (!FPSPlayerComponent) FPSPlayerComponent = engine::FindObjectOfType<kits::FPSPlayer>();
    // Taken from the player's own object, replacing whatever the scene set; with no player the
    // field keeps its value.
    if (FPSPlayerComponent) fpsInputControlComponent = FPSPlayerComponent->gameObject().GetComponent<InputControl>();
    // The default is written only when the key is absent, so a stored choice survives and the read
    // below finds a value in either case.
    if (!engine::PlayerPrefs::HasKey(PrefKeys::Sensitivity))
        engine::PlayerPrefs::SetFloat(PrefKeys::Sensitivity, kDefaultSensitivity);
    if (ref_SmoothMouseLook) ref_SmoothMouseLook->SetSensitivity(engine::PlayerPrefs::GetFloat(PrefKeys::Sensitivity));

    // This is where the controller gets its reference to the HUD, replacing the one it held
    // before.
    if (InGameController* controller = InGameController::Instance()) controller->ref_InGameUIController = this;

    UpdateGrenadeText();
    if (totalArmorText)
        if (WeaponsStoreController* inventory = WeaponsStoreController::Instance())
            totalArmorText->SetText(engine::Format::Int(inventory->GetArmorCount()));

    StartCoroutine(SettleTimer());
}

engine::Routine InGameUIController::SettleTimer() {
    // Game time, so the three seconds do not advance while the time scale is 0. The flag is not
    // cleared again in this code: once settled, a pause click goes straight to PauseMenu.
    co_await engine::WaitForSeconds(kSettleTime);
    waitForSceneToLoadComplete = true;
}

InputControl* InGameUIController::InputControlComponent() const { return fpsInputControlComponent.get(); }

// --- Objective ---------------------------------------------------------------------

void InGameUIController::WaitForTap() {
    std::string text;
    if (MissionManager* catalogue = MissionManager::Instance()) {
        InGameController* controller = InGameController::Instance();
        // Without a controller the objective is looked up for level 0. Without a catalogue the
        // text stays empty, and the panel still opens and still gets its button.
        text = catalogue->GetCurrentObjective(catalogue->GetSelectedMission(), controller ? controller->levelNo : 0);
    }
    Show(objectivePanel, true);
    // Hidden until the whole text is out, because this button starts play. Both branches below
    // lead to it being shown again, so a new branch must do the same.
    Show(objectiveBtn, false);
    // Typing needs a live object; a HUD that is not active yet shows the text whole.
    if (gameObject().activeInHierarchy()) {
        StartCoroutine(TypeObjective(std::move(text)));
    } else {
        engine::SetLabel(objectiveText, text);
        Show(objectiveBtn, true);
    }
}

// The text is taken by value so that the routine owns it across its waits. Real time keeps the
// typing going while the game clock is stopped. There is one step before the first letter and one
// after each: 50 letters take at least 51 * 0.04 = 2.04 s before the button appears.
engine::Routine InGameUIController::TypeObjective(std::string text) {
    engine::SetLabel(objectiveText, std::string());
    co_await engine::WaitForSecondsRealtime(kTypingStep);
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        shown.push_back(c);
        engine::SetLabel(objectiveText, shown);
        co_await engine::WaitForSecondsRealtime(kTypingStep);
    }
    Show(objectiveBtn, true);
}

void InGameUIController::DisableWaitForTap() { Show(objectivePanel, false); }

void InGameUIController::TAPTOPlay() {
    SoundController::PlayClickSound();
    Show(objectivePanel, false);
    // StartGameLevel runs while the time scale still has its earlier value; the 1 set afterwards
    // overrides anything it leaves there.
    if (InGameController* controller = InGameController::Instance()) controller->StartGameLevel();
    engine::Time::SetTimeScale(1.0f);
}

// --- Pause ---------------------------------------------------------------------------

void InGameUIController::pauseClicked() {
    // A click 1 s after the start is early, so it queues the menu for about 3 s. Further early
    // clicks do nothing because isPausePressOnStart stays set, which keeps it to one queued call.
    if (waitForSceneToLoadComplete) {
        PauseMenu();
    } else if (!isPausePressOnStart) {
        isPausePressOnStart = true;
        Invoke("PauseMenu", kEarlyPauseDelay);
    }
}

void InGameUIController::PauseMenu() {
    // One panel at a time: a second pause while a panel is up would leave a pause
    // panel behind once the first one resumes the game.
    if (currentPanel) return;
    SoundController::PlayClickSound();
    // Time is stopped only once the panel exists. With a missing template the method leaves here,
    // so the game is not frozen without a menu to resume it from.
    if (!CreatePanel(kPausePanel)) return;
    if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->ShowPauseMenuAd();
    ShowKitCanvas(false);
    engine::Time::SetTimeScale(0.0f);
}

// Returns null after logging when the template is missing, and currentPanel then keeps its old
// value; callers must test the result before using it.
engine::GameObject* InGameUIController::CreatePanel(const engine::Resources::Name& name) {
    const engine::Template* tmpl = engine::Resources::Load(name);
    if (!tmpl) {
        engine::Debug::LogError("The panel template \"" + std::string(name.name()) + "\" is missing");
        return nullptr;
    }
    // Without a canvas the panel goes under the HUD's own object.
    engine::GameObject* parent = Canvas_Ref ? Canvas_Ref.get() : &gameObject();
    engine::GameObject* panel = engine::Instantiate(tmpl, &parent->transform());
    // Set for pause and result panels alike: this handle is what makes PauseMenu refuse a second
    // panel and what DistroyThis destroys.
    currentPanel = panel;
    return panel;
}

// Removes the open panel, not this HUD, and leaves the time scale as it is.
void InGameUIController::DistroyThis() {
    if (currentPanel) engine::Destroy(currentPanel.get());
}

// --- Auto-fire and armour --------------------------------------------------------------

void InGameUIController::IsAutoFire() {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    // The flip comes first because both the stored value and the indicators are derived from the
    // new flag. The preference is a float, 1 for on and 0 for off, so readers must fetch it as a
    // float.
    controller->isAutoFire = !controller->isAutoFire;
    engine::PlayerPrefs::SetFloat(PrefKeys::IsAutoFireOn, controller->isAutoFire ? 1.0f : 0.0f);
    SetAutoFireOnStart();
}

void InGameUIController::SetAutoFireOnStart() {
    InGameController* controller = InGameController::Instance();
    // The size test protects the two index accesses below; a shorter list leaves the indicators
    // untouched.
    if (!controller || AutoFireObjects.size() < 2) return;
    Show(AutoFireObjects[1], controller->isAutoFire);
    Show(AutoFireObjects[0], !controller->isAutoFire);
}

void InGameUIController::ApplyArmor() {
    WeaponsStoreController* inventory = WeaponsStoreController::Instance();
    InGameController* controller = InGameController::Instance();
    if (!inventory || !controller) return;
    // Every refusal comes before the consume, so a click with no stock, or while armour is already
    // active, costs nothing.
    if (inventory->GetArmorCount() <= 0 || controller->isArmorActive) return;
    inventory->consumeArmor(1);
    Show(ArmorHealthObject, true);
    // The stock is read again after the consume so that the label shows what is left, not the
    // count tested above.
    engine::SetLabel(totalArmorText, engine::Format::Int(inventory->GetArmorCount()));
    controller->ActivateArmor();
}

void InGameUIController::DeActivateArmor() { Show(ArmorHealthObject, false); }

// Halves round to the even neighbour: 12.5 shows as 12 and 13.5 as 14.
void InGameUIController::UpdateArmorHealth(float hitPoints) {
    if (ArmorHealthText)
        ArmorHealthText->SetText(engine::Format::General(static_cast<double>(engine::Format::RoundHalfEven(hitPoints))));
}

// --- Grenades --------------------------------------------------------------------------

void InGameUIController::UpdateGrenadeText() {
    if (!GrandeCount) return;
    if (WeaponsStoreController* inventory = WeaponsStoreController::Instance())
        GrandeCount->SetText(engine::Format::Int(inventory->GetGrenadeCount()));
}

void InGameUIController::GrenadeThrow(bool throwGrenade) {
    if (fpsInputControlComponent) fpsInputControlComponent->GrenadeThrow(throwGrenade);
}

// Puts the offer back on its first page before showing it: both outcome pages go off first, so one
// left from an earlier offer cannot appear. The game clock then stands still until
// ResumeGameAfterVideo.
void InGameUIController::OpenGrenadeVideoPanel() {
    Show(VideoNotAvaiblePanel, false);
    Show(VideoSuccessfulPanle, false);
    Show(GrenadeVideoPanel, true);
    Show(VideoPanelRoot, true);
    engine::Time::SetTimeScale(0.0f);
}

void InGameUIController::WatchVideoToGetGrenade() {
    SoundController::PlayClickSound();
    // The ad orchestrator answers whether it started a video; without one none is.
    if (PopUpHooks::rewardedVideo(kGrenadeReward)) return;
    // Reached only when no video was started. The offer gives way to the not-available page and
    // the time scale is left alone, so the game stays stopped until the player resumes.
    Show(VideoPanelRoot, false);
    Show(VideoSuccessfulPanle, false);
    Show(VideoNotAvaiblePanel, true);
}

// Grants nothing itself: the reward must already be in the stock when this is called, or the
// refreshed count shows the old number.
void InGameUIController::OpenVideoSuccessful() {
    UpdateGrenadeText();
    Show(VideoNotAvaiblePanel, false);
    Show(VideoPanelRoot, false);
    Show(VideoSuccessfulPanle, true);
}

// VideoPanelRoot keeps its own state here; OpenGrenadeVideoPanel switches it on again for the next
// offer.
void InGameUIController::ResumeGameAfterVideo() {
    SoundController::PlayClickSound();
    Show(VideoNotAvaiblePanel, false);
    Show(GrenadeVideoPanel, false);
    Show(VideoSuccessfulPanle, false);
    engine::Time::SetTimeScale(1.0f);
}

// --- Objective progress and the deathmatch board -----------------------------------

void InGameUIController::ShowDefuseButton(bool isShow) { Show(DefuseBombButton, isShow); }

void InGameUIController::ResouceBar(bool isActive, float value) {
    Show(HostageRescue, isActive);
    // Hiding the bar also empties it whatever value is passed: (false, 0.7) sets 0, so the next
    // objective does not begin with old progress.
    if (rescueSlider) rescueSlider->SetValue(isActive ? value : 0.0f);
}

void InGameUIController::TDM_ShowStats(bool isPlayerWins, bool isEnemyWins, bool isMatchTie) {
    if (MissionManager* catalogue = MissionManager::Instance()) catalogue->CurrentMenu = "ModeSelection";
    if (TDM_Result) TDM_Result->gameObject().SetActive(true);
    // The result page copies the text of the in-play labels, so these must hold the final scores
    // before this call.
    if (playerTeamKillText) engine::SetLabel(playerTeamKillTextOnResultPage, playerTeamKillText->text());
    if (enemyTeamKillText) engine::SetLabel(enemyTeamKillTextOnResultPage, enemyTeamKillText->text());
    if (!TDM_ResultStatus) return;
    // A sprite is chosen only when exactly one flag is set: (true, false, false) gives victory,
    // while (true, true, false) or three false values match no branch and keep the current sprite.
    if (isPlayerWins && !isEnemyWins && !isMatchTie) TDM_ResultStatus->SetSprite(victory);
    else if (isEnemyWins && !isPlayerWins && !isMatchTie) TDM_ResultStatus->SetSprite(defeat);
    else if (isMatchTie && !isPlayerWins && !isEnemyWins) TDM_ResultStatus->SetSprite(tie);
}

// --- End sequences ---------------------------------------------------------------------

engine::Routine InGameUIController::MissionCompleted() {
    // The routine can run on the in-game controller, so it may outlive this HUD. The handle tells
    // after the wait whether the HUD still exists; no member may be touched before that test.
    engine::Handle<InGameUIController> self(this);
    co_await engine::WaitForSeconds(kCompletedDelay);
    if (!self) co_return;
    // The next level's unlock and the reward the result panel pays as it opens reach
    // the save file together: a kill in between leaves neither.
    {
        engine::PlayerPrefs::Batch batch;
        if (MissionManager* catalogue = MissionManager::Instance()) {
            catalogue->CurrentMenu = "MissionSelection";
            catalogue->SetNextLevel();
        }
        // Has to stay inside this block, since the batch object ends at the closing brace.
        ShowResult("Complete");
    }
}

engine::Routine InGameUIController::LevelFailed() {
    // The same guard as in MissionCompleted, needed for the same reason. This path sets no next
    // level and leaves CurrentMenu alone.
    engine::Handle<InGameUIController> self(this);
    co_await engine::WaitForSeconds(kFailedDelay);
    if (!self) co_return;
    ShowResult("Failed");
}

void InGameUIController::ShowResult(const char* status) {
    // The string_view makes this a comparison of characters; comparing the bare pointers would
    // compare addresses. Any status other than "Complete" selects the failed panel.
    engine::GameObject* panel = CreatePanel(std::string_view(status) == "Complete" ? kCompletedPanel : kFailedPanel);
    // The panel's own routine is started on this HUD, not on the panel or the controller. A panel
    // without a BaseUI stays up with no routine started.
    if (panel)
        if (BaseUI* result = panel->GetComponent<BaseUI>()) StartCoroutine(result->GameStatusUI(status));
    // These steps also run when no panel could be created, so the kit canvas is hidden and the
    // enemies are disabled either way.
    ShowKitCanvas(false);
    if (InGameController* controller = InGameController::Instance()) controller->DisableAllEnemies();
}

engine::Component& InGameUIController::SequenceOwner() {
    InGameController* controller = InGameController::Instance();
    // A controller that exists but is inactive is passed over as well as a missing one, because
    // the routine needs an active object to run on. The HUD is the fallback and is not tested
    // itself.
    if (controller && controller->gameObject().activeInHierarchy()) return *controller;
    return *this;
}

// Only the owner of the routine varies; the routine still works on this HUD's members.
void InGameUIController::StartMissionCompleted() { SequenceOwner().StartCoroutine(MissionCompleted()); }

void InGameUIController::StartLevelFailed() { SequenceOwner().StartCoroutine(LevelFailed()); }

// --- Home ------------------------------------------------------------------------------

void InGameUIController::Home() {
    // Undoes the 0 left by a pause or the video offer, and does so before the guard, so a repeated
    // click restores the time scale too.
    engine::Time::SetTimeScale(1.0f);
    // The flag means the opposite of how it reads: it is true once a load has begun, so a second
    // click does not start a second load.
    if (ifNotLoading) return;
    ifNotLoading = true;
    StartCoroutine(SceneLoadRoutine::Run(std::string(kMainMenuScene.name()), loadingPanel, loadingBar));
}

} // namespace game
