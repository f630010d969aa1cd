/*
 * Runs the result sequence and the buttons of the mission panels. GameStatusUI gathers kills,
 * reward and health, pays through PayReward, then counts the figures up with CountStep and finally
 * freezes game time. The counts share tempNum, so they run one after another and each begins by
 * resetting it. The buttons set the time scale back to 1, and those that leave the level end in
 * LoadScene.
 */
#include "game/hud/BaseUI.h"

#include "engine/content/SceneManager.h"
#include "engine/core/ComponentReflect.h"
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
#include "game/campaign/_LevelManager.h"
#include "game/economy/StoreManager.h"
#include "game/hud/InGameUIController.h"
#include "game/hud/SceneLoadRoutine.h"
#include "game/shell/PrefKeys.h"
#include "game/shell/SceneNames.h"
#include "game/shell/SoundController.h"
#include "game/shell/SoundManager.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/SmoothMouseLook.h"

namespace game {

namespace {

constexpr float kFailedShare = 0.2f;     // share of the reward paid for a failed mission
constexpr float kCountUpShare = 0.02f;   // cash and health count up in 50 steps
constexpr float kAfterPayment = 0.5f;    // game time
constexpr float kAfterHealthRead = 1.0f;
constexpr float kAfterFigure = 1.0f;
constexpr float kAfterHealth = 0.5f;

// The audio controller when sound is switched on, else null.
SoundController* AudibleController() { return SoundManager::isSoundOn() ? SoundController::Instance() : nullptr; }

} // namespace

// "GameStatusUI" is bound to StartGameStatusUI, because the routine itself does nothing until a
// component runs it as a coroutine.
void BaseUI::Reflect(engine::TypeBuilder<BaseUI>& t) {
    t.Field("ref_InGameUIController", &BaseUI::ref_InGameUIController)
        .Field("TotalKillText", &BaseUI::TotalKillText)
        .Field("TotalRewardText", &BaseUI::TotalRewardText)
        .Field("AccuracyText", &BaseUI::AccuracyText)
        .Field("SensitivityBar", &BaseUI::SensitivityBar)
        .Field("LoadingPanle", &BaseUI::LoadingPanle)
        .Field("loadingBar", &BaseUI::loadingBar)
        .Field("totalKill", &BaseUI::totalKill)
        .Field("totalReward", &BaseUI::totalReward)
        .Field("totalXp", &BaseUI::totalXp)
        .Field("tempNum", &BaseUI::tempNum)
        .Field("rewardPaid", &BaseUI::rewardPaid_)
        .Field("paidCoins", &BaseUI::paidCoins_)
        .Field("paidXp", &BaseUI::paidXp_)
        .Method("GameStatusUI", &BaseUI::StartGameStatusUI)
        .Method("Resume", &BaseUI::Resume)
        .Method("Replay", &BaseUI::Replay)
        .Method("Home", &BaseUI::Home)
        .Method("LoadNextLevel", &BaseUI::LoadNextLevel)
        .Method("CHANGESensitivity", &BaseUI::CHANGESensitivity)
        .Method("PlayHitSound", &BaseUI::PlayHitSound)
        .Method("PlaytypeSound", &BaseUI::PlaytypeSound)
        .Method("ShowRewardSecuessPopUp", &BaseUI::ShowRewardSecuessPopUp);
}

void BaseUI::Awake() { ref_InGameUIController = engine::FindObjectOfType<InGameUIController>(); }

void BaseUI::Start() {
    // Showing the stored value is not a change by the player: nothing is written.
    if (SensitivityBar) SensitivityBar->SetValueWithoutNotify(engine::PlayerPrefs::GetFloat(PrefKeys::Sensitivity));
}

// The value goes both to the preferences, for later sessions, and to the live look script, so the
// change is felt without a reload.
void BaseUI::CHANGESensitivity() {
    if (!SensitivityBar) return;
    const float value = SensitivityBar->value();
    engine::PlayerPrefs::SetFloat(PrefKeys::Sensitivity, value);
    if (ref_InGameUIController && ref_InGameUIController->ref_SmoothMouseLook)
        ref_InGameUIController->ref_SmoothMouseLook->SetSensitivity(value);
}

void BaseUI::PlayHitSound() {
    if (SoundController* sound = AudibleController()) sound->PlayHitSound();
}

void BaseUI::PlaytypeSound() {
    if (SoundController* sound = AudibleController()) sound->PlaytypeSound();
}

// Shows no panel of its own: it only refreshes the grenade text of the HUD, looking the HUD up
// again if Awake found none.
void BaseUI::ShowRewardSecuessPopUp() {
    if (!ref_InGameUIController) ref_InGameUIController = engine::FindObjectOfType<InGameUIController>();
    if (ref_InGameUIController) ref_InGameUIController->UpdateGrenadeText();
}

// --- Result --------------------------------------------------------------------------

void BaseUI::StartGameStatusUI(const std::string& MissionStatus) {
    // An active HUD is preferred as owner, so the routine is not tied to the panel's lifetime. An
    // inactive HUD is passed over in favour of the panel.
    engine::Component& owner = ref_InGameUIController && ref_InGameUIController->gameObject().activeInHierarchy()
                                   ? static_cast<engine::Component&>(*ref_InGameUIController)
                                   : *this;
    owner.StartCoroutine(GameStatusUI(MissionStatus));
}

void BaseUI::PayReward() {
    if (rewardPaid_) return;
    StoreManager* wallet = StoreManager::Instance();
    // Without a wallet the panel stays unpaid, so rewardPaid_ is true only when the amounts were
    // handed over.
    if (!wallet) return;
    rewardPaid_ = true;
    // Cash and experience of one result reach the save file together.
    engine::PlayerPrefs::Batch batch;
    // The cast drops the fraction: a failed mission with a reward of 333 comes to 66.6 and pays
    // 66.
    paidCoins_ = static_cast<int>(totalReward);
    paidXp_ = static_cast<int>(totalXp);
    wallet->addCoins(paidCoins_);
    wallet->AddXP(paidXp_);
}

// A target of 0 or less returns false at once and leaves the label alone. For 200 with a step of 4
// the label shows 4, 8, 12 and so on, one step a frame with a typing sound each. The last step can
// pass the target slightly through float rounding.
bool BaseUI::CountStep(const engine::Handle<engine::Text>& label, float target, float step) {
    if (tempNum >= target) return false;
    tempNum += step;
    engine::SetLabel(label, engine::Format::Int(engine::Format::RoundHalfEven(tempNum)));
    PlaytypeSound();
    return true;
}

// The status is taken by value because the coroutine keeps its own copy across the waits; a
// reference could outlive the caller's string.
engine::Routine BaseUI::GameStatusUI(std::string MissionStatus) {
    // The routine runs on the HUD; the panel may go first (a scene change, a button).
    engine::Handle<BaseUI> self(this);

    if (SoundController* sound = AudibleController()) sound->StopMusic();
    // Blanked first, so no placeholder text shows until each count begins.
    engine::SetLabel(TotalKillText, std::string());
    engine::SetLabel(TotalRewardText, std::string());
    engine::SetLabel(AccuracyText, std::string());

    InGameController* controller = InGameController::Instance();
    const int level = controller ? controller->levelNo : 0;
    if (controller && controller->_levelManager) totalKill = static_cast<float>(controller->_levelManager->GetTotalEnemiesKilled());
    if (MissionManager* catalogue = MissionManager::Instance()) {
        const std::string mission = catalogue->GetSelectedMission();
        totalReward = static_cast<float>(catalogue->GetReward(mission, level));
        totalXp = static_cast<float>(catalogue->GetXP(mission, level));
    }
    // Only this exact status cuts the reward; any other one pays in full. The cut comes before
    // PayReward, so the payment and the count-up start from the same totals.
    if (MissionStatus == "Failed") {
        totalReward *= kFailedShare;
        totalXp *= kFailedShare;
    }
    // Paid before anything is shown: leaving the panel during the count-up keeps it.
    PayReward();
    co_await engine::WaitForSeconds(kAfterPayment);
    // After a wait the panel may be gone and its members with it, so each resume tests self before
    // touching them. A new wait in this routine needs the same test.
    if (!self) co_return;

    float health = 0.0f;
    // Fetched again, since the pointer taken before the wait may no longer be valid. Without a
    // player health stays 0.
    controller = InGameController::Instance();
    if (controller && controller->Player)
        if (auto* player = controller->Player->GetComponent<kits::FPSPlayer>()) health = player->hitPoints;
    co_await engine::WaitForSeconds(kAfterHealthRead);
    if (!self) co_return;

    // 1.5 s in: the level's interstitial plan, won or lost.
    if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) {
        if (MissionStatus == "Complete") ads->ShowMissionCompleteAd(level);
        else ads->ShowMissionFailedAd(level);
    }

    tempNum = 0.0f;
    // The step equals the target, so the kills appear in a single frame instead of counting up.
    while (CountStep(TotalKillText, totalKill, totalKill)) {
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
    engine::SetLabel(TotalKillText, engine::Format::General(totalKill));
    co_await engine::WaitForSeconds(kAfterFigure);
    if (!self) co_return;

    tempNum = 0.0f;
    while (CountStep(TotalRewardText, totalReward, totalReward * kCountUpShare)) {
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
    // Replaces the rounded running value with the total itself, whatever the last step added up
    // to.
    engine::SetLabel(TotalRewardText, engine::Format::General(totalReward));
    co_await engine::WaitForSeconds(kAfterFigure);
    if (!self) co_return;

    tempNum = 0.0f;
    // No health left (a lost mission) counts nothing up; the label says 0 rather than
    // staying blank.
    if (health <= 0.0f) engine::SetLabel(AccuracyText, engine::Format::Int(0));
    // The step is 2 percent of the health, so 100 counts up by 2 a frame. The loop's last rounded
    // value stays on the label.
    while (CountStep(AccuracyText, health, health * kCountUpShare)) {
        co_await engine::NextFrame{};
        if (!self) co_return;
    }
    co_await engine::WaitForSeconds(kAfterHealth);
    if (!self) co_return;

    // Has to come last: the waits above run on game time and would not finish at scale 0. The
    // buttons undo it.
    engine::Time::SetTimeScale(0.0f);
}

// --- Buttons -----------------------------------------------------------------------------

void BaseUI::Resume() {
    SoundController::PlayClickSound();
    // Undoes the freeze before the panel goes, since nothing else here would restart game time.
    engine::Time::SetTimeScale(1.0f);
    if (InGameController* controller = InGameController::Instance()) controller->IsOnKitCanvas(true);
    engine::Destroy(&gameObject());
}

void BaseUI::Replay() {
    SoundController::PlayClickSound();
    engine::Time::SetTimeScale(1.0f);
    if (InGameController* controller = InGameController::Instance()) controller->DisableWhileLoad();
    MissionManager* catalogue = MissionManager::Instance();
    LoadScene(catalogue ? catalogue->GetSceneName() : std::string());
}

void BaseUI::Home() {
    SoundController::PlayClickSound();
    engine::Time::SetTimeScale(1.0f);
    // Chosen before the scene loads. LoadNextLevel opens the same scene but leaves CurrentMenu as
    // it was.
    if (MissionManager* catalogue = MissionManager::Instance()) catalogue->CurrentMenu = "MainMenu";
    if (InGameController* controller = InGameController::Instance()) controller->DisableWhileLoad();
    LoadScene(std::string(kMainMenuScene.name()));
}

void BaseUI::LoadNextLevel() {
    SoundController::PlayClickSound();
    if (InGameController* controller = InGameController::Instance()) controller->DisableWhileLoad();
    engine::Time::SetTimeScale(1.0f);
    LoadScene(std::string(kMainMenuScene.name()));
}

void BaseUI::LoadScene(const std::string& scene) {
    // One load per panel: a second press while the first load runs changes nothing.
    if (loadingRoutine_.IsRunning()) return;
    // The load runs on the panel itself, and the kept handle is what the test above asks on the
    // next press.
    loadingRoutine_ = StartCoroutine(SceneLoadRoutine::Run(scene, LoadingPanle, loadingBar));
}

} // namespace game
