#pragma once
// Runs one team-deathmatch match: the player's team (the player and computer
// companions) against the enemy team, on a countdown. It releases the enemy team and
// then the companions, counts kills per team against the kill limit, ends the match
// at the limit or when time runs out, decides the result once, shows the result
// board through the HUD and asks the ad orchestrator (when there is one) for an
// interstitial. It also places the player at a random spawn point at the start and
// after each death.
//
// The arena template carries it: {"type": "TDM_Manager", "playerPos": [...],
// "CompanionWave": "...", "EnemyWave": "...", "maxAllowedKills": 15, "timerVal": 300}
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/deathmatch/TDM_Handler.h"

namespace engine {
class GameObject;
}

namespace kits {
class FPSPlayer;
class SmoothMouseLook;
struct DamageInfo;
} // namespace kits

namespace game {

class TDM_Manager : public engine::Component {
public:
    // Seconds of game time: the countdown starts, then the enemies, then the companions.
    static constexpr float kCountdownDelay = 2.0f;
    static constexpr float kTeamDelay = 1.0f;
    // Seconds of real time from the end to the board, and from the board to the ad.
    static constexpr float kResultDelay = 2.0f;
    static constexpr float kAdDelay = 2.0f;
    // Seconds of game time a dead player stays down.
    static constexpr float kPlayerRespawnDelay = 3.0f;
    // The countdown ends when no more than this is left.
    static constexpr float kTimeUpAt = 0.5f;
    static constexpr float kRespawnHealth = 100.0f;

    std::vector<engine::Handle<engine::GameObject>> playerPos;  // player spawn points
    engine::Handle<engine::GameObject> CompanionWave;           // the player's computer team
    engine::Handle<engine::GameObject> EnemyWave;               // the enemy team
    int maxAllowedKills = 15;
    float timerVal = 0.0f;  // seconds left

    // Match-wide values, reset when a match starts.
    static inline engine::Static<engine::Handle<TDM_Manager>> TDM_Instance{{}};
    static inline engine::Static<int> playerTeamKillCount{0};  // enemies killed
    static inline engine::Static<int> enemyTeamKillCount{0};   // the player's team killed
    static inline engine::Static<bool> timeCheck{false};
    static inline engine::Static<bool> isTDMOver{false};
    static inline engine::Static<bool> isPlayerTeamWon{false};
    static inline engine::Static<bool> isEnemyTeamWon{false};
    static inline engine::Static<bool> isMatchTie{false};
    static inline engine::Static<bool> isNameAssigned{false};

    // The running match, or null.
    static TDM_Manager* Instance();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A spawn point drawn at random from playerPos (null when there is none).
    engine::GameObject* GetPlayerPos() const;
    // A soldier of that team has died.
    void KillCounterManager(TDM_Handler::Team _teamName);
    // Brings the dead player back (nothing once the match is over).
    void RespawnPlayer();
    // The player's hit points went below 1: counts an enemy soldier's bullet as a kill
    // for the enemy team and credits its shooter, then respawns the player after 3 s.
    void PlayerKilled(const kits::DamageInfo& damage);

    // The timer read-out for that many seconds left: "MM:SS".
    static std::string TimerText(float seconds);
    // How the match ended: "player", "enemy" or "tie"; empty while it runs.
    static const char* ResultName();

    static void Reflect(engine::TypeBuilder<TDM_Manager>& t);

private:
    engine::Routine ReleaseTeams();
    engine::Routine TimeUp();
    engine::Routine ShowResult();
    engine::Routine RespawnPlayerLater();
    // Decides the match once: false when it had already been decided.
    bool EndMatch(bool playerWon, bool enemyWon, bool tie, const char* by);
    void WriteKillCounts() const;
    void WriteTimer();
    void ShowRandomInterstitial();
    // Bound as "KillCounterManager" (the team's number).
    void KillCounterManagerByNumber(int team);

    engine::Handle<kits::FPSPlayer> _fps;
    engine::Handle<kits::SmoothMouseLook> _mouse;
    std::string timerText_;   // the countdown read-out, rewritten in place
    int shownSeconds_ = -1;   // whole seconds last written into the timer
    bool playerDown_ = false;
};

} // namespace game
