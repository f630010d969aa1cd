/*
 * Runs a team deathmatch from start to result. Awake clears the static match state and starts a
 * coroutine that opens the countdown, then releases the enemies and after them the companions. The
 * countdown and the kill limit both end the match through EndMatch, which accepts only the first
 * of them; the caller that gets true starts ShowResult. Static fields hold the score and result,
 * so soldiers and hooks can read isTDMOver without an instance. The player's death and delayed
 * respawn run beside this, guarded by playerDown_.
 */
#include "game/deathmatch/TDM_Manager.h"

#include <cmath>

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/format/Format.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/campaign/InGameController.h"
#include "game/hud/InGameUIController.h"
#include "kits/combat/DamageInfo.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/soldiers/AISoldier.h"

namespace game {

namespace {

// The interstitial asked for after a match, as the trace names it.
constexpr std::string_view kRandomInterstitial = "ShowRadomAdFromAll";

InGameUIController* Hud() {
    // The controller's own reference is preferred; the scene search steps in when there is no
    // controller or its reference is empty, and may still find nothing.
    if (InGameController* controller = InGameController::Instance())
        if (InGameUIController* hud = controller->ref_InGameUIController.get()) return hud;
    return engine::FindObjectOfType<InGameUIController>();
}

} // namespace

void TDM_Manager::Reflect(engine::TypeBuilder<TDM_Manager>& t) {
    t.Field("playerPos", &TDM_Manager::playerPos)
        .Field("CompanionWave", &TDM_Manager::CompanionWave)
        .Field("EnemyWave", &TDM_Manager::EnemyWave)
        .Field("maxAllowedKills", &TDM_Manager::maxAllowedKills)
        .Field("timerVal", &TDM_Manager::timerVal)
        .Field("_fps", &TDM_Manager::_fps)
        .Field("_mouse", &TDM_Manager::_mouse)
        .StaticField("TDM_Instance", TDM_Instance)
        .StaticField("playerTeamKillCount", playerTeamKillCount)
        .StaticField("enemyTeamKillCount", enemyTeamKillCount)
        .StaticField("timeCheck", timeCheck)
        .StaticField("isTDMOver", isTDMOver)
        .StaticField("isPlayerTeamWon", isPlayerTeamWon)
        .StaticField("isEnemyTeamWon", isEnemyTeamWon)
        .StaticField("isMatchTie", isMatchTie)
        .StaticField("isNameAssigned", isNameAssigned)
        .Method("GetPlayerPos", &TDM_Manager::GetPlayerPos)
        .Method("KillCounterManager", &TDM_Manager::KillCounterManagerByNumber)
        .Method("RespawnPlayer", &TDM_Manager::RespawnPlayer);
}

TDM_Manager* TDM_Manager::Instance() {
    TDM_Manager* m = TDM_Instance.get().get();
    // A match that is being destroyed counts as none, so callers get null while the static handle
    // still points to it.
    return m && !m->IsDestroying() ? m : nullptr;
}

// --- Match start ------------------------------------------------------------------------

void TDM_Manager::Awake() {
    TDM_Instance = engine::Handle<TDM_Manager>(this);
    // Static fields outlive the scene, so a new match has to clear the last one's result and
    // score. Otherwise an old isTDMOver would block respawns and kill counting from the start.
    timeCheck = false;
    isTDMOver = false;
    isPlayerTeamWon = false;
    isEnemyTeamWon = false;
    isMatchTie = false;
    isNameAssigned = false;
    playerTeamKillCount = 0;
    enemyTeamKillCount = 0;
    if (EnemyWave) EnemyWave->SetActive(false);
    if (CompanionWave) CompanionWave->SetActive(false);
    // A read-out such as "09:59" takes five characters, so WriteTimer can refill the buffer
    // without growing it.
    timerText_.reserve(16);
    StartCoroutine(ReleaseTeams());
}

void TDM_Manager::OnDestroy() {
    // Cleared only if it still refers to this match, because a newer one may have registered
    // itself before this one is destroyed.
    if (TDM_Instance.get().get() == this) TDM_Instance = engine::Handle<TDM_Manager>();
}

engine::Routine TDM_Manager::ReleaseTeams() {
    // With a countdown delay D and a team delay T, the countdown opens at D, the enemies appear at
    // D + T and the companions at D + 2T.
    co_await engine::WaitForSeconds(kCountdownDelay);
    timeCheck = true;
    engine::TraceLog::Event("tdm_countdown", {{"timerVal", timerVal}});
    co_await engine::WaitForSeconds(kTeamDelay);
    if (EnemyWave) EnemyWave->SetActive(true);
    engine::TraceLog::Event("tdm_release", {{"team", "Enemy"}});
    co_await engine::WaitForSeconds(kTeamDelay);
    if (CompanionWave) CompanionWave->SetActive(true);
    engine::TraceLog::Event("tdm_release", {{"team", "Player"}});
}

void TDM_Manager::Start() {
    // The HUD's references replace those set in the scene data; whatever is still empty afterwards
    // is searched for in the scene.
    if (InGameUIController* hud = Hud()) {
        _fps = hud->FPSPlayerComponent;
        _mouse = hud->ref_SmoothMouseLook;
    }
    // The HUD finds them itself when it starts, which may come after this.
    if (!_fps) _fps = engine::FindObjectOfType<kits::FPSPlayer>();
    if (!_mouse) _mouse = engine::FindObjectOfType<kits::SmoothMouseLook>();
    WriteKillCounts();
    if (InGameController* controller = InGameController::Instance())
        controller->UpdateTimerText(engine::Format::General(timerVal));
}

// --- Countdown ----------------------------------------------------------------------------

void TDM_Manager::Update() {
    if (!timeCheck) return;
    // The test comes before the subtraction, so the match ends in the frame after timerVal has
    // dropped to the limit.
    if (timerVal <= kTimeUpAt) {
        // Stops the countdown first, so this branch is not entered again in the next frame.
        timeCheck = false;
        // The time-up routine: decided from the counts, unless the kill limit decided first.
        if (EndMatch(playerTeamKillCount > enemyTeamKillCount, playerTeamKillCount < enemyTeamKillCount,
                     playerTeamKillCount == enemyTeamKillCount, "time"))
            StartCoroutine(ShowResult());
        return;
    }
    timerVal -= engine::Time::deltaTime();
    WriteTimer();
}

std::string TDM_Manager::TimerText(float seconds) {
    std::string out;
    // For 125.7 seconds, floor(125.7 / 60) is 2 and 125 % 60 is 5, which gives "02:05". Fractions
    // are cut off, not rounded.
    engine::Format::CustomInto(out, "{0:00}:{1:00}",
                               {std::floor(seconds / 60.0), static_cast<double>(static_cast<int>(seconds) % 60)});
    return out;
}

void TDM_Manager::WriteTimer() {
    // 59.9 and 59.1 both cut to 59, so the second of these frames leaves before any formatting or
    // label update.
    const int whole = static_cast<int>(timerVal);
    if (whole == shownSeconds_) return;  // the read-out changes once a second
    shownSeconds_ = whole;
    engine::Format::CustomInto(timerText_, "{0:00}:{1:00}",
                               {std::floor(timerVal / 60.0), static_cast<double>(whole % 60)});
    if (InGameController* controller = InGameController::Instance()) controller->UpdateTimerText(timerText_);
}

// --- Kills and the end --------------------------------------------------------------------

void TDM_Manager::KillCounterManagerByNumber(int team) {
    // Callers by name pass a plain number: 1 is Enemy, and any other value, 0 or 7 alike, is taken
    // as Player.
    KillCounterManager(team == static_cast<int>(TDM_Handler::Team::Enemy) ? TDM_Handler::Team::Enemy
                                                                             : TDM_Handler::Team::Player);
}

void TDM_Manager::KillCounterManager(TDM_Handler::Team _teamName) {
    if (isTDMOver) return;
    // The argument is the team of the soldier who died, so the point goes to the other side.
    if (_teamName == TDM_Handler::Team::Enemy) playerTeamKillCount = playerTeamKillCount + 1;
    else enemyTeamKillCount = enemyTeamKillCount + 1;
    WriteKillCounts();
    // The player's team is tested first.
    if (playerTeamKillCount >= maxAllowedKills) {
        // With a limit of 50 and a score of 49 to 49, an enemy soldier's death makes it 50 to 49
        // and the player's team wins. ShowResult starts only on true, so the board is not shown
        // twice.
        if (EndMatch(true, false, false, "limit")) StartCoroutine(ShowResult());
    } else if (enemyTeamKillCount >= maxAllowedKills) {
        if (EndMatch(false, true, false, "limit")) StartCoroutine(ShowResult());
    }
}

bool TDM_Manager::EndMatch(bool playerWon, bool enemyWon, bool tie, const char* by) {
    // A match is decided once: a time-up after an end by the kill limit changes nothing.
    if (isTDMOver) return false;
    // From here on TDM_Handler::Respawn, KillCounterManager and RespawnPlayer do nothing.
    isTDMOver = true;
    isPlayerTeamWon = playerWon;
    isEnemyTeamWon = enemyWon;
    isMatchTie = tie;
    // The three result flags have to be set before this event, because ResultName reads them.
    engine::TraceLog::Event("tdm_end", {{"result", ResultName()},
                                        {"by", by},
                                        {"playerTeamKillCount", playerTeamKillCount.get()},
                                        {"enemyTeamKillCount", enemyTeamKillCount.get()}});
    return true;
}

const char* TDM_Manager::ResultName() {
    if (isPlayerTeamWon) return "player";
    if (isEnemyTeamWon) return "enemy";
    if (isMatchTie) return "tie";
    return "";
}

engine::Routine TDM_Manager::ShowResult() {
    // Real time is used for both waits, so the board and the advertisement still come when game
    // time is stopped.
    co_await engine::WaitForSecondsRealtime(kResultDelay);
    if (InGameController* controller = InGameController::Instance()) {
        try {
            controller->DisableAllEnemies();
        } catch (...) {
            // The board is shown whatever stopping the soldiers raised.
        }
    }
    if (InGameUIController* hud = Hud()) hud->TDM_ShowStats(isPlayerTeamWon, isEnemyTeamWon, isMatchTie);
    engine::TraceLog::Event("tdm_result", {{"result", ResultName()}});
    co_await engine::WaitForSecondsRealtime(kAdDelay);
    ShowRandomInterstitial();
}

void TDM_Manager::ShowRandomInterstitial() {
    UltimatePluginManager* ads = UltimatePluginManager::Instance();
    // Written before the null test, so a placement without a plugin manager is traced too, with
    // "found" false.
    engine::TraceLog::Event("ad_placement", {{"placement", kRandomInterstitial}, {"found", ads != nullptr}});
    if (!ads) return;
    try {
        ads->ShowRadomAdFromAll();
    } catch (...) {
        // Advertising never stops play.
    }
}

void TDM_Manager::WriteKillCounts() const {
    InGameUIController* hud = Hud();
    // Without a HUD nothing is lost: the counts stay in the static fields and the next write shows
    // them.
    if (!hud) return;
    engine::SetLabel(hud->playerTeamKillText, std::to_string(playerTeamKillCount.get()));
    engine::SetLabel(hud->enemyTeamKillText, std::to_string(enemyTeamKillCount.get()));
}

// --- The player ---------------------------------------------------------------------------

engine::GameObject* TDM_Manager::GetPlayerPos() const {
    // Null comes back for an empty list and also when the drawn handle no longer resolves, so
    // callers have to test the result.
    if (playerPos.empty()) return nullptr;
    return playerPos[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(playerPos.size())))].get();
}

void TDM_Manager::PlayerKilled(const kits::DamageInfo& damage) {
    // Further death reports are dropped until the respawn delay has passed, so one death gives at
    // most one point and one respawn.
    if (playerDown_) return;
    playerDown_ = true;
    const engine::GameObject* attacker = damage.attacker.get();
    // Only a bullet whose attacker still exists and belongs to the enemy team scores. Any other
    // death leads to the respawn without a point.
    const bool byEnemyBullet = damage.kind == kits::DamageKind::Bullet && attacker &&
                               kits::AISoldier::TeamOf(*attacker) == static_cast<int>(TDM_Handler::Team::Enemy);
    InGameController* controller = InGameController::Instance();
    // A kill for the enemy team (the limit is tested at the next soldier's death);
    // scoring after the end is ignored.
    if (byEnemyBullet && !isTDMOver) {
        enemyTeamKillCount = enemyTeamKillCount + 1;
        if (InGameUIController* hud = Hud())
            engine::SetLabel(hud->enemyTeamKillText, std::to_string(enemyTeamKillCount.get()));
        if (controller) controller->GiveKillerCount(damage.killerName);
    }
    engine::TraceLog::Event("tdm_player_death", {{"killer", damage.killerName}, {"counted", byEnemyBullet && !isTDMOver}});
    if (controller) controller->SetPlayerDeadReferences();
    // Mouse look comes back in RespawnPlayer, which does nothing once the match is over; a player
    // who dies just before the end therefore does not get it back there.
    if (kits::SmoothMouseLook* mouse = _mouse.get()) mouse->SetEnabled(false);
    StartCoroutine(RespawnPlayerLater());
}

engine::Routine TDM_Manager::RespawnPlayerLater() {
    co_await engine::WaitForSeconds(kPlayerRespawnDelay);
    // Cleared before the respawn and even after the match has ended, so the next death is accepted
    // again.
    playerDown_ = false;
    RespawnPlayer();
}

void TDM_Manager::RespawnPlayer() {
    if (isTDMOver) return;
    kits::FPSPlayer* body = _fps.get();
    if (body) body->SetHitPoints(kRespawnHealth);  // also writes both health read-outs
    if (kits::SmoothMouseLook* mouse = _mouse.get()) mouse->SetEnabled(true);
    engine::GameObject* point = GetPlayerPos();
    // Health and mouse look are restored without a point as well; the player then gets up where it
    // fell.
    if (body && point) {
        body->transform().SetPosition(point->transform().position());
        body->transform().SetRotation(point->transform().rotation());
    }
    if (InGameController* controller = InGameController::Instance()) controller->ActiveLastPlayerWeapon();
    engine::TraceLog::Event("tdm_player_respawn", {{"point", point ? point->name() : std::string()}});
}

} // namespace game
