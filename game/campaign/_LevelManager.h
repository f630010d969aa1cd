#pragma once
// The wave manager on the root of every campaign level template. It describes the
// level in one record (player start, enemy waves with their kill thresholds, special
// targets, rocket launcher supply, standing player, extraction point), counts every
// enemy death, releases the waves one after the other and wins the level by
// elimination when nothing else is left to do.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class _LevelManager : public engine::Component {
public:
    struct _Level {
        engine::Handle<engine::GameObject> playerPos;  // where the player starts, and its facing
        bool ifPlayerStanding = false;                  // the player may not walk here
        std::vector<engine::Handle<engine::GameObject>> Enemies;  // the waves; children are the enemies
        std::vector<int> nextWave;   // per wave: further kills that release the next one
        bool isSpecialTask = false;  // special targets win the level
        int totalSpecialTask = 0;    // special targets still to complete
        bool hasRGP = false;         // the level supplies a rocket launcher
        std::vector<bool> hasRGPIn;  // per wave: the rocket button is offered
        int totalRGP = 0;            // rockets for the level
        engine::Handle<engine::GameObject> ShowTargetOnStart;   // target preview before the start
        engine::Handle<engine::GameObject> GoToExractionPoint;  // when set, elimination does not win

        static void Reflect(engine::TypeBuilder<_Level>& t);
    };

    _Level currentLevel;
    bool isToDefuseBomb = false;  // a bomb decides the level; elimination and special targets do not win
    bool isRequiredSpeceficGun = false;
    std::string requiredGunName;
    int totalWaveEnemy = 0;  // kills still needed before the next wave is released

    static constexpr float kStandingFreezeDelay = 2.0f;  // seconds of game time

    // --- Operations (callable by name) ----------------------------------------------
    void CallSetInitialReference();
    engine::GameObject* GetPlayerPos() const;
    void StartLevel();
    void EnemyDead(bool isSpecialTask);
    void StartNextWave();
    void DisableAllEnemies();
    int GetTotalEnemyLeft() const { return totalEnemiesLeft; }
    int GetTotalEnemiesKilled() const { return totalEnemeisKilled; }
    int GetTotalEnemies() const { return totalEnemies; }
    int TotalRGP() const { return totalRGP; }
    void SetTotalRGP(int value) { totalRGP = value; }
    int currentWaveIndex() const { return currentWave; }
    int totalWaveCount() const { return totalWaves; }

    // A level that cannot be played as authored: one error line, and a "level_error"
    // trace event (the game switches its log output off, the trace stays).
    static void ReportProblem(const std::string& text);

    static void Reflect(engine::TypeBuilder<_LevelManager>& t);

private:
    void SetIntialReference();
    engine::Routine FreezeStandingPlayer();
    // Threshold of a wave, or 0 with one logged line when the level lists fewer thresholds.
    int ThresholdOf(int wave);
    bool RocketOfferedIn(int wave);

    int totalWaves = 0;
    int currentWave = 0;
    int totalEnemies = 0;
    int totalEnemiesLeft = 0;
    int totalEnemeisKilled = 0;
    int totalRGP = 0;
    bool isAllEnemyRemoved = false;
    bool shortListsReported_ = false;
};

} // namespace game
