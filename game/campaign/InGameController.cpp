/*
 * Runs one mission from set-up to its single ending. Awake fills missing references, reads the
 * chosen mission and calls SetInitialReference, which builds or finds the level or arena, places
 * the player and builds the weapon cycle; Start picks up a scene level that was not there yet. The
 * weapon cycle is two parallel lists, one of weapon objects and one of their positions in the
 * kit's inventory. MissionComplete and LevelFailed share one gate, so the first ending to arrive
 * is the one that stands. After a cut-scene the set-up runs again and must not build things twice.
 */
#include "game/campaign/InGameController.h"

#include <string_view>

#include "engine/app/TraceLog.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleCopy.h"
#include "engine/graphics/Camera.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/registry/ContentError.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/campaign/BombController.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/campaign/ButtonPulse.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/MissionNames.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/SoldierStats.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/deathmatch/TDM_Stats.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/InGameUIController.h"
#include "game/player/InputControl.h"
#include "game/player/KitHooks.h"
#include "game/shell/SoundController.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/WeaponBehavior.h"
#include "kits/soldiers/AIDirector.h"
#include "kits/soldiers/NPCRegistry.h"

namespace game {

namespace {

constexpr const char* kCampaign = kCampaignMission;
constexpr const char* kDeathmatch = kDeathmatchMission;
// Weapon names are compared as exact text with the names of the kit's weapon objects, so a renamed
// object is no longer recognised.
constexpr std::string_view kRocketLauncher = "RPG";
constexpr std::string_view kUnarmed = "!Unarmed";
constexpr float kPreviewFarClip = 0.5f;

// The static empty string lets this return a reference even for an empty handle. Callers that must
// skip such entries test the name for emptiness.
const std::string& NameOf(const engine::Handle<engine::GameObject>& weapon) {
    static const std::string none;
    return weapon ? weapon->name() : none;
}

} // namespace

// playerBody_ and playerInput_ are not registered, since Awake looks them up from Player.
void InGameController::Reflect(engine::TypeBuilder<InGameController>& t) {
    t.Field("Player", &InGameController::Player)
        .Field("PlayerCameras", &InGameController::PlayerCameras)
        .Field("GameControls", &InGameController::GameControls)
        .Field("KitCanvas", &InGameController::KitCanvas)
        .Field("pauseBtn", &InGameController::pauseBtn)
        .Field("BeginGamePanel", &InGameController::BeginGamePanel)
        .Field("RPGButton", &InGameController::RPGButton)
        .Field("targetCounter", &InGameController::targetCounter)
        .Field("EnemyLeftText", &InGameController::EnemyLeftText)
        .Field("killCounter", &InGameController::killCounter)
        .Field("tDM_TotalKillAllowed", &InGameController::tDM_TotalKillAllowed)
        .Field("TimeObject", &InGameController::TimeObject)
        .Field("TimerText", &InGameController::TimerText)
        .Field("NPCMgr", &InGameController::NPCMgr)
        .Field("ref_InGameUIController", &InGameController::ref_InGameUIController)
        .Field("ref_PlayerWeapon", &InGameController::ref_PlayerWeapon)
        .Field("allSoldierStats", &InGameController::allSoldierStats)
        .Field("SelectedMission", &InGameController::SelectedMission)
        .Field("levelNo", &InGameController::levelNo)
        .Field("simpleLevel", &InGameController::simpleLevel)
        .Field("TDM", &InGameController::TDM)
        .Field("_levelManager", &InGameController::_levelManager)
        .Field("_tdmManager", &InGameController::_tdmManager)
        .Field("selectedBombController", &InGameController::selectedBombController)
        .Field("totalEnemyPerLevel", &InGameController::totalEnemyPerLevel)
        .Field("UnlockedWeapons", &InGameController::UnlockedWeapons)
        .Field("UnlockedWeaponsIndex", &InGameController::UnlockedWeaponsIndex)
        .Field("lastWeaponIndex", &InGameController::lastWeaponIndex)
        .Field("currentWeaponIndex", &InGameController::currentWeaponIndex)
        .Field("isCurrentWeaponSet", &InGameController::isCurrentWeaponSet)
        .Field("isRPGLoaded", &InGameController::isRPGLoaded)
        .Field("isMissionComplete", &InGameController::isMissionComplete)
        .Field("isGameOver", &InGameController::isGameOver)
        .Field("isAutoFire", &InGameController::isAutoFire)
        .Field("isArmorActive", &InGameController::isArmorActive)
        .Field("isAllEnemyRemoved", &InGameController::isAllEnemyRemoved)
        .Field("PreviousCamValue", &InGameController::PreviousCamValue)
        .StaticField("isTDM", isTDM)
        .StaticField("_Instance", _Instance)
        .Method("SetInitialReference", &InGameController::SetInitialReference)
        .Method("MissionComplete", &InGameController::MissionComplete)
        .Method("LevelFailed", &InGameController::LevelFailed)
        .Method("DisableAllEnemies", &InGameController::DisableAllEnemies)
        .Method("StartGameLevel", &InGameController::StartGameLevel)
        .Method("ShowTargetBeforeStart", &InGameController::ShowTargetBeforeStart)
        .Method("BeginGameBtnPressed", &InGameController::BeginGameBtnPressed)
        .Method("SkipOrLoadLevelAfterCutScene", &InGameController::SkipOrLoadLevelAfterCutScene)
        .Method("ShowPauseButton", &InGameController::ShowPauseButton)
        .Method("IsOnKitCanvas", &InGameController::IsOnKitCanvas)
        .Method("ShowRPGButton", &InGameController::ShowRPGButton)
        .Method("SetTotalRPGForCurrentWave", &InGameController::SetTotalRPGForCurrentWave)
        .Method("PlayerRPGPressed", &InGameController::PlayerRPGPressed)
        .Method("SwitcherRPGToWeapon", &InGameController::SwitcherRPGToWeapon)
        .Method("NextWeapon", &InGameController::NextWeapon)
        .Method("AddAllWeapons", &InGameController::AddAllWeapons)
        .Method("ActivateArmor", &InGameController::ActivateArmor)
        .Method("DeActivateArmor", &InGameController::DeActivateArmor)
        .Method("UpdateTotalEnemyText", &InGameController::UpdateTotalEnemyText)
        .Method("UpdateTimerText", &InGameController::UpdateTimerText)
        .Method("CallEventBombDifuse", &InGameController::CallEventBombDifuse)
        .Method("GiveKillerCount", &InGameController::GiveKillerCount)
        .Method("SetPlayerDeadReferences", &InGameController::SetPlayerDeadReferences)
        .Method("ActiveLastPlayerWeapon", &InGameController::ActiveLastPlayerWeapon)
        .Method("DisableWhileLoad", &InGameController::DisableWhileLoad)
        .Method("CheckIfNotAdded", &InGameController::CheckIfNotAdded)
        .Method("SetPlayerWeapon", &InGameController::SetPlayerWeapon)
        .Method("AllUnlockedWeapons", &InGameController::AllUnlockedWeapons)
        .Method("OverridePlayerWeapon", &InGameController::OverridePlayerWeapon);
}

InGameController* InGameController::Instance() { return engine::SingleCopy<InGameController>::Find(_Instance); }

// Prefers the HUD the controller already holds and searches the scene only when there is no
// controller or its handle is empty. The result can still be null.
InGameUIController* InGameController::FindHud() {
    InGameUIController* hud = nullptr;
    if (InGameController* controller = Instance()) hud = controller->ref_InGameUIController.get();
    return hud ? hud : engine::FindObjectOfType<InGameUIController>();
}

// Levels are counted from zero but templates from one: level 6 loads "Mission_7".
std::string InGameController::LevelTemplateName(int levelNo) { return "Mission_" + std::to_string(levelNo + 1); }

// The difficulty comes first in the name: "Easy" would give "Easy_TDM".
std::string InGameController::ArenaTemplateName(const std::string& difficulty) { return difficulty + "_TDM"; }

// --- Creation and first activation ---------------------------------------------------

void InGameController::Awake() {
    // Clears the records the scene itself lists, so no kills or names carry over. An arena's
    // records join later and are cleared in TakeArena.
    for (const auto& record : allSoldierStats) {
        if (!record) continue;
        record->kills = 0;
        record->Name.clear();
    }
    // The first controller keeps the slot; a second one created while it lives does not replace
    // it.
    if (!_Instance.get()) _Instance = engine::Handle<InGameController>(this);
    // References set in the scene data win, and the searches only fill gaps. They have to come
    // before SetInitialReference, which uses the HUD and the weapon inventory.
    if (!NPCMgr) NPCMgr = engine::FindObjectOfType<kits::NPCRegistry>();
    if (!ref_InGameUIController) ref_InGameUIController = engine::FindObjectOfType<InGameUIController>();
    if (!ref_PlayerWeapon) ref_PlayerWeapon = engine::FindObjectOfType<kits::PlayerWeapons>();
    KitHooks::Install(NPCMgr.get());
    // Looked up once here because Update needs both on every frame.
    if (Player) {
        playerBody_ = Player->GetComponent<kits::FPSPlayer>();
        playerInput_ = Player->GetComponent<InputControl>();
    }

    if (RPGButton) RPGButton->SetActive(false);
    if (TimeObject) TimeObject->SetActive(false);

    // The choice must be read before SetInitialReference, which picks the template from it.
    // Without a catalogue, the mission and level set in the data stay.
    if (MissionManager* catalogue = MissionManager::Instance()) {
        levelNo = catalogue->SelectedLevel;
        SelectedMission = catalogue->GetSelectedMission();
    }
    engine::TraceLog::Event("mission_start", {{"mission", SelectedMission}, {"level", levelNo}});
    SetInitialReference();
}

void InGameController::Start() {
    // A scene's own level placed after this controller was not there at creation.
    if (!_levelManager && !BuildsItsOwnLevel()) {
        if (!ref_InGameUIController) ref_InGameUIController = engine::FindObjectOfType<InGameUIController>();
        _levelManager = engine::FindObjectOfType<_LevelManager>();
        if (_levelManager) {
            TakeLevel();
            // The weapon cycle was already built without this level, so only the gun the level
            // requires has to be added now.
            OverrideForLevel();
        }
    }
    if (SoundController* sound = SoundController::Instance()) sound->PlayInGameMusic();
    if (SelectedMission == kDeathmatch) {
        if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->UnityAnalyticsScreenVisit("DeathMatch");
    } else if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) {
        ads->UnityAnalyticsScreenVisit("InGameScreen");
        ads->UnityAnalytics_LevelStart(levelNo);
    }
}

void InGameController::Update() {
    // Either handle being empty skips the frame, so a scene without a player body or input runs
    // without automatic fire.
    if (InputControl* input = playerInput_.get())
        if (kits::FPSPlayer* body = playerBody_.get()) KitHooks::HoldFire(*input, body->aimingAtTarget(), isAutoFire);
}

void InGameController::OnDestroy() {
    // Clears the slot only if this controller holds it; otherwise destroying a spare copy would
    // unregister the one still in play.
    if (_Instance.get().get() == this) _Instance = engine::Handle<InGameController>();
}

// --- Set-up -------------------------------------------------------------------------

void InGameController::SetInitialReference() {
    // Removes the prompt first, because TakeLevel raises it again when there is a level; the other
    // way round the prompt would vanish.
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->DisableWaitForTap();
    if (GameControls) GameControls->gameObject().SetActive(true);

    // A second run (after a cut-scene) keeps the level it built the first time.
    if (!simpleLevel && !TDM) {
        // The name stays empty for a mission that is neither campaign nor deathmatch. Nothing is
        // then loaded, and the scene is searched for its own level further down.
        std::string name;
        if (SelectedMission == kCampaign) {
            isTDM = false;
            ShowPauseButton(true);
            name = LevelTemplateName(levelNo);
        } else if (SelectedMission == kDeathmatch) {
            isTDM = true;
            // Arena play hides the pause button; ArenaProblem brings it back when there is no
            // match to play.
            ShowPauseButton(false);
            name = ArenaTemplateName(engine::PlayerPrefs::GetString("DifficultyLevel"));
        }
        if (!name.empty()) {
            // Stays null when the template is missing or cannot be built. Set-up still goes on,
            // and since simpleLevel and TDM then remain empty, a second run tries the load again.
            engine::GameObject* built = nullptr;
            if (const engine::Template* tmpl = engine::Resources::Load(name)) {
                // A content error is caught and reported here, so one bad template does not break
                // off the rest of the set-up.
                try {
                    built = engine::Instantiate(tmpl);
                } catch (const engine::ContentError& e) {
                    _LevelManager::ReportProblem("level template \"" + name + "\" cannot be built: " +
                                                 e.what());
                }
            } else {
                _LevelManager::ReportProblem("level template \"" + name + "\" does not exist");
                if (SelectedMission == kDeathmatch)
                    ArenaProblem("No arena for the difficulty \"" + engine::PlayerPrefs::GetString("DifficultyLevel") +
                                 "\"");
            }
            if (SelectedMission == kCampaign) {
                simpleLevel = built;
                if (built && !built->GetComponentInChildren<_LevelManager>())
                    _LevelManager::ReportProblem("level template \"" + name + "\" has no _LevelManager");
            } else {
                TDM = built;
            }
        }
    }

    if (simpleLevel) {
        // The manager inside the built level replaces whatever _levelManager held, even if that
        // leaves it empty.
        _levelManager = simpleLevel->GetComponentInChildren<_LevelManager>();
    } else if (!BuildsItsOwnLevel() && !_levelManager) {
        // A scene that carries its own level (the bonus missions) plays that one; when
        // the level comes later in the scene than this controller, Start takes it.
        _levelManager = engine::FindObjectOfType<_LevelManager>();
    }

    if (_levelManager) {
        // A second run takes the level again: the player returns to the start and the read-outs
        // are refreshed. The arena is taken only while _tdmManager is empty, because taking it
        // twice would list its soldiers' records twice.
        TakeLevel();
    } else if (TDM && !_tdmManager) {
        TakeArena();
    }

    // The cycle is built afresh, so the second run after a cut-scene does not list a weapon twice.
    UnlockedWeapons.clear();
    // Must be cleared together with UnlockedWeapons, as entry i of one list describes entry i of
    // the other.
    UnlockedWeaponsIndex.clear();
    // The order decides the result. The equipped weapon goes in first, purchased ones follow
    // without repeating it, and the gun a level requires comes last so that its choice of
    // firstWeapon overrides the equipped one.
    SetPlayerWeapon();
    AllUnlockedWeapons();
    OverrideForLevel();

    // Exactly 1 means on; other stored values mean off. The flag is set before the HUD is told to
    // start, so the HUD can read the current value.
    isAutoFire = engine::PlayerPrefs::GetFloat("isAutoFireOn") == 1.0f;
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->SetAutoFireOnStart();
}

// True for the modes whose level comes from a template. It keeps the scene search away from them,
// so a campaign level that failed to load is not replaced by some other level found in the scene.
bool InGameController::BuildsItsOwnLevel() const {
    return SelectedMission == kCampaign || SelectedMission == kDeathmatch;
}

// Needs a valid _levelManager, which both callers test first, since the pointer is used without a
// check.
void InGameController::TakeLevel() {
    _LevelManager* level = _levelManager.get();
    // Without a start object the player stays where the scene put it.
    if (engine::GameObject* start = level->GetPlayerPos(); start && Player) {
        Player->transform().SetPosition(start->transform().position());
        Player->transform().SetRotation(start->transform().rotation());
    }
    // Comes before the totals are read, so the counter shows the numbers as they stand after the
    // level's own set-up.
    level->CallSetInitialReference();
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->WaitForTap();
    if (targetCounter) targetCounter->gameObject().SetActive(true);
    if (killCounter) killCounter->gameObject().SetActive(false);
    totalEnemyPerLevel = level->GetTotalEnemies();
    // Shows killed over total: a fresh level of 12 enemies reads "0/12".
    if (EnemyLeftText)
        EnemyLeftText->SetText(std::to_string(level->GetTotalEnemiesKilled()) + "/" +
                               std::to_string(totalEnemyPerLevel));
}

// Needs TDM to be set. Finding the match fills _tdmManager, which keeps a later set-up run from
// coming here again.
void InGameController::TakeArena() {
    engine::GameObject* arena = TDM.get();
    _tdmManager = arena->GetComponentInChildren<TDM_Manager>(true);
    if (targetCounter) targetCounter->gameObject().SetActive(false);
    if (killCounter) killCounter->gameObject().SetActive(true);
    TDM_Manager* match = _tdmManager.get();
    // The problem goes both to the report and to the player's screen. Returning here leaves out
    // the objective, the records and the result board, which have no use without a match.
    if (!match) {
        _LevelManager::ReportProblem("arena \"" + arena->name() + "\" has no TDM_Manager");
        ArenaProblem("This arena cannot be played: it has no match");
        return;
    }
    if (engine::GameObject* spawn = match->GetPlayerPos(); spawn && Player) {
        Player->transform().SetPosition(spawn->transform().position());
        Player->transform().SetRotation(spawn->transform().rotation());
    } else if (!spawn) {
        // A missing spawn point is reported but does not stop the match; the player starts from
        // its present position.
        _LevelManager::ReportProblem("arena \"" + arena->name() + "\" has no spawn point for the player");
    }
    engine::SetLabel(tDM_TotalKillAllowed, "Objective: " + std::to_string(match->maxAllowedKills));

    // The records live with the arena's soldiers; they start cleared like the scene's own.
    std::vector<SoldierStats*> records;
    arena->GetComponentsInChildren(records, true);
    for (SoldierStats* record : records) {
        record->kills = 0;
        record->Name.clear();
        // Joining the shared list is what lets GiveKillerCount find an arena soldier by name.
        allSoldierStats.emplace_back(record);
    }
    // The arena's board rows join the HUD's result board and are filled when it shows.
    if (TDM_Stats* board = arena->GetComponentInChildren<TDM_Stats>(true)) {
        InGameUIController* hud = ref_InGameUIController.get();
        // Without a HUD or its result image, the rows stay under the arena and are not switched on
        // here.
        if (engine::Image* result = hud ? hud->TDM_Result.get() : nullptr) {
            board->transform().SetParent(&result->transform(), false);
            board->gameObject().SetActive(true);
        }
    }
}

// Borrows the objective label for the message. It turns the counter on itself because a missing
// template means TakeArena never ran to do so.
void InGameController::ArenaProblem(const std::string& text) {
    engine::SetLabel(tDM_TotalKillAllowed, text);
    if (killCounter) killCounter->gameObject().SetActive(true);
    ShowPauseButton(true);
}

// The first record with the name takes the kill and the search ends, so two soldiers sharing a
// name would both score on the first record. A name with no record is ignored.
void InGameController::GiveKillerCount(const std::string& killerName) {
    for (const auto& record : allSoldierStats) {
        if (record && record->Name == killerName) {
            record->kills += 1;
            return;
        }
    }
}

// A level that asks for no particular gun leaves the equipped weapon as the first one.
void InGameController::OverrideForLevel() {
    if (_LevelManager* level = _levelManager.get(); level && level->isRequiredSpeceficGun)
        OverridePlayerWeapon(level->requiredGunName);
}

// --- Weapons ------------------------------------------------------------------------

int InGameController::FirstWeaponNamed(const std::string& name) const {
    // A negative result tells callers to stop, and they test for it before they use the inventory.
    if (!ref_PlayerWeapon) return -1;
    return ref_PlayerWeapon->IndexOf(name);
}

int InGameController::FirstActiveWeapon() const {
    if (!ref_PlayerWeapon) return -1;
    const auto& list = ref_PlayerWeapon->weapons;
    // Returns a position in the kit's full list, not in the unlocked cycle; empty entries are
    // passed over.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->activeSelf()) return static_cast<int>(i);
    return -1;
}

// The one place that adds to the cycle, so the two lists keep the same length and order. If kit
// weapon 4 is added third, slot 2 holds its object and UnlockedWeaponsIndex[2] is 4. The inventory
// must exist and the index must be inside its list.
void InGameController::AppendWeapon(int index) {
    UnlockedWeapons.push_back(ref_PlayerWeapon->weapons[static_cast<size_t>(index)]);
    UnlockedWeaponsIndex.push_back(index);
}

void InGameController::SelectKitWeapon(int index) {
    kits::PlayerWeapons* inventory = ref_PlayerWeapon.get();
    if (!inventory) return;
    // Stops what the inventory still has running before the new choice, so that an earlier,
    // unfinished sequence does not go on beside it.
    inventory->StopAllCoroutines();
    inventory->SelectWeapon(index);
}

// Returns true when the weapon is already in the cycle, the reverse of what the name suggests;
// callers skip the weapon on true.
bool InGameController::CheckIfNotAdded(const std::string& weaponName) const {
    for (const auto& w : UnlockedWeapons)
        if (NameOf(w) == weaponName) return true;
    return false;
}

void InGameController::SetPlayerWeapon() {
    kits::PlayerWeapons* inventory = ref_PlayerWeapon.get();
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    // Without a store there is no equipped weapon to read, so firstWeapon keeps its value and the
    // cycle starts with purchased weapons.
    if (!inventory || !store) return;
    const std::string equipped = store->GetEquipedWeapon();
    for (int i = 0; i < inventory->weaponCount(); ++i) {
        if (NameOf(inventory->weapons[static_cast<size_t>(i)]) != equipped) continue;
        inventory->firstWeapon = i;
        // Also remembered as the weapon to hand back after a death, until NextWeapon records
        // another.
        lastWeaponIndex = i;
        AppendWeapon(i);
    }
}

void InGameController::AllUnlockedWeapons() {
    kits::PlayerWeapons* inventory = ref_PlayerWeapon.get();
    if (!inventory) return;
    for (int i = 0; i < inventory->weaponCount(); ++i) {
        const std::string& name = NameOf(inventory->weapons[static_cast<size_t>(i)]);
        // Ownership is a preference stored under the weapon's own name, which must hold exactly
        // "Purchase". The last test keeps out the equipped weapon that SetPlayerWeapon has already
        // added.
        if (name.empty() || engine::PlayerPrefs::GetString(name) != "Purchase" || CheckIfNotAdded(name)) continue;
        AppendWeapon(i);
    }
}

void InGameController::OverridePlayerWeapon(const std::string& weaponName) {
    const int index = FirstWeaponNamed(weaponName);
    // A gun the kit does not have changes nothing, so the equipped weapon stays first.
    if (index < 0) return;
    ref_PlayerWeapon->firstWeapon = index;
    if (!CheckIfNotAdded(weaponName)) AppendWeapon(index);
}

void InGameController::AddAllWeapons() {
    kits::PlayerWeapons* inventory = ref_PlayerWeapon.get();
    if (!inventory) return;
    // The last three entries of the kit's list are not player weapons to cycle through.
    for (int i = 0; i < inventory->weaponCount() - 3; ++i) {
        const std::string& name = NameOf(inventory->weapons[static_cast<size_t>(i)]);
        // With 12 entries in the kit's list the loop visits 0 to 8, and with three or fewer it
        // visits none. Ownership is not asked here, unlike in AllUnlockedWeapons.
        if (name.empty() || name == kUnarmed || CheckIfNotAdded(name)) continue;
        AppendWeapon(i);
    }
}

void InGameController::NextWeapon() {
    kits::PlayerWeapons* inventory = ref_PlayerWeapon.get();
    if (!inventory) return;
    // With the launcher out, a press only puts it away; it does not also step to another weapon.
    if (isRPGLoaded) {
        // Back to the weapon held before the launcher.
        isCurrentWeaponSet = true;
        isRPGLoaded = false;
        SetRocketPulse(true);
        SelectKitWeapon(currentWeaponIndex);
        return;
    }
    // Until a slot is known, finds the cycle entry now in hand, so that stepping starts from what
    // the player actually holds.
    if (!isCurrentWeaponSet) {
        for (size_t i = 0; i < UnlockedWeapons.size(); ++i) {
            if (UnlockedWeapons[i] && UnlockedWeapons[i]->activeSelf()) {
                currentWeaponIndex = static_cast<int>(i);
                isCurrentWeaponSet = true;
            }
        }
        // Nothing in the cycle is in hand, so this press brings out the equipped weapon and ends
        // there. Without a store, or if the kit lacks that weapon, the press does nothing.
        if (!isCurrentWeaponSet) {
            WeaponsStoreController* store = WeaponsStoreController::Instance();
            const int index = store ? FirstWeaponNamed(store->GetEquipedWeapon()) : -1;
            if (index < 0) return;
            lastWeaponIndex = index;
            isCurrentWeaponSet = true;
            // Resets the grenade state before the switch, so that a throw left half done does not
            // carry over to the new weapon.
            inventory->pullGrenadeState = kits::PlayerWeapons::kGrenadeIdle;
            SelectKitWeapon(index);
            return;
        }
    }
    if (UnlockedWeapons.empty()) return;
    const int count = static_cast<int>(UnlockedWeapons.size());
    // With three weapons, slot 2 steps to 3, which is past the end, and wraps to 0. From slot 0
    // with slot 1 already in hand, the step to 1 is followed by another to 2.
    currentWeaponIndex += 1;
    // Skip the weapon already in hand.
    if (currentWeaponIndex >= 0 && currentWeaponIndex < count && UnlockedWeapons[currentWeaponIndex] &&
        UnlockedWeapons[currentWeaponIndex]->activeSelf())
        currentWeaponIndex += 1;
    if (currentWeaponIndex >= count || currentWeaponIndex < 0) currentWeaponIndex = 0;
    // The cycle slot has to be translated, because SelectKitWeapon expects a position in the kit's
    // list: slot 1 may be kit weapon 5.
    const int kitIndex = UnlockedWeaponsIndex[static_cast<size_t>(currentWeaponIndex)];
    SelectKitWeapon(kitIndex);
    // Stored as a kit position, so ActiveLastPlayerWeapon can pass it straight on.
    lastWeaponIndex = kitIndex;
}

void InGameController::SwitcherRPGToWeapon() {
    kits::PlayerWeapons* inventory = ref_PlayerWeapon.get();
    if (!inventory) return;
    for (size_t i = 0; i < inventory->weapons.size(); ++i) {
        const auto& w = inventory->weapons[i];
        // Acts only while the launcher is the active weapon; with any other weapon in hand the
        // call changes nothing.
        if (w && w->name() == kRocketLauncher && w->activeSelf()) NextWeapon();
    }
}

void InGameController::SetRocketPulse(bool on) {
    if (!RPGButton) return;
    // Switches only the pulse component, so the button itself stays visible. The pulse is off
    // while the launcher is in hand and on again when it is put away.
    if (ButtonPulse* pulse = RPGButton->GetComponent<ButtonPulse>()) pulse->SetEnabled(on);
}

void InGameController::ShowRPGButton(bool isShow) {
    if (!RPGButton) return;
    RPGButton->SetActive(isShow);
    SetRocketPulse(isShow);
}

void InGameController::SetTotalRPGForCurrentWave(int ammo) {
    const int index = FirstWeaponNamed(std::string(kRocketLauncher));
    if (index < 0) return;
    if (kits::WeaponBehavior* launcher = ref_PlayerWeapon->WeaponAt(index)) {
        // Sets the supply rather than adding to it: a call with 3 leaves 3 for both values,
        // whatever was there before.
        launcher->ammo = ammo;
        launcher->maxAmmo = ammo;
    }
}

// Works as a toggle: one press takes the launcher out and the next returns to the weapon noted
// before it. Presses after the mission has ended are ignored.
void InGameController::PlayerRPGPressed() {
    if (isMissionComplete || isGameOver) return;
    if (isRPGLoaded) {
        isRPGLoaded = false;
        SetRocketPulse(true);
        SelectKitWeapon(currentWeaponIndex);
        return;
    }
    // Noted before the launcher is selected, since afterwards the launcher itself would be the
    // active weapon. If nothing is active, the earlier value stays.
    if (const int active = FirstActiveWeapon(); active >= 0) currentWeaponIndex = active;
    const int launcher = FirstWeaponNamed(std::string(kRocketLauncher));
    // A kit without a launcher stops here, before isRPGLoaded is set, so the state does not claim
    // a weapon that is not there.
    if (launcher < 0) return;
    isRPGLoaded = true;
    SetRocketPulse(false);
    SelectKitWeapon(launcher);
}

// --- Ending -------------------------------------------------------------------------

bool InGameController::EndOnce(bool& flag) {
    // Tests both flags whichever one is to be set, so a win cannot follow a loss, nor a loss a
    // win, and a repeated call is turned away.
    if (isGameOver || isMissionComplete) return false;
    flag = true;
    // Has to happen before the callers start the ending sequence on this same controller; stopping
    // afterwards would cut that sequence off.
    StopAllCoroutines();
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->StopAllCoroutines();
    return true;
}

void InGameController::ReportLevelEnd(bool complete) {
    UltimatePluginManager* ads = UltimatePluginManager::Instance();
    if (!ads) return;
    if (complete) {
        // Reports count levels from one, so levelNo 6 is sent as 7, matching the number in the
        // template's name.
        ads->UnityAnalytics_LevelComplete(levelNo + 1);
        ads->UnityAnalytics_LevelComplete(SelectedMission, levelNo + 1);
    } else {
        ads->UnityAnalytics_LevelFailed(levelNo + 1);
        ads->UnityAnalytics_LevelFailed(SelectedMission, levelNo + 1);
    }
}

void InGameController::MissionComplete() {
    if (!EndOnce(isMissionComplete)) return;
    engine::TraceLog::Event("mission_complete", {{"mission", SelectedMission}, {"level", levelNo}});
    // The HUD supplies the sequence but this controller runs it. Without a HUD the mission still
    // counts as complete and is reported, only with nothing shown.
    if (InGameUIController* hud = ref_InGameUIController.get()) StartCoroutine(hud->MissionCompleted());
    ReportLevelEnd(true);
}

void InGameController::LevelFailed() {
    // Sets isGameOver, which also makes PlayerRPGPressed ignore further presses.
    if (!EndOnce(isGameOver)) return;
    engine::TraceLog::Event("mission_failed", {{"mission", SelectedMission}, {"level", levelNo}});
    if (InGameUIController* hud = ref_InGameUIController.get()) StartCoroutine(hud->LevelFailed());
    ReportLevelEnd(false);
}

void InGameController::DisableAllEnemies() {
    if (isAllEnemyRemoved) return;
    // Set even when there is no director, so one call uses up the request for this controller.
    // Enemies are not destroyed here; the director is only told to drop its targets.
    isAllEnemyRemoved = true;
    if (kits::AIDirector* director = kits::AIDirector::Instance()) director->DropAllTargets();
}

void InGameController::StartGameLevel() {
    if (_LevelManager* level = _levelManager.get()) level->StartLevel();
}

// --- Target preview -----------------------------------------------------------------

void InGameController::ShowTargetBeforeStart() {
    // The player is switched off for the preview and stays off until BeginGameBtnPressed.
    if (Player) Player->SetActive(false);
    for (size_t i = 0; i < 2 && i < PlayerCameras.size(); ++i) {
        if (engine::Camera* cam = PlayerCameras[i].get()) {
            // Saved before it is overwritten, slot by slot, because BeginGameBtnPressed restores
            // camera i from value i. A third camera or later ones are left alone.
            PreviousCamValue[i] = cam->farClipPlane;
            cam->farClipPlane = kPreviewFarClip;
        }
    }
}

void InGameController::BeginGameBtnPressed() {
    // Undoes the preview and relies on the values ShowTargetBeforeStart saved, so the preview has
    // to come first.
    if (Player) Player->SetActive(true);
    for (size_t i = 0; i < 2 && i < PlayerCameras.size(); ++i)
        if (engine::Camera* cam = PlayerCameras[i].get()) cam->farClipPlane = PreviousCamValue[i];
}

void InGameController::SkipOrLoadLevelAfterCutScene() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayInGameMusic();
    // The player and cameras are restored before the set-up runs again and places the player at
    // the level's start.
    BeginGameBtnPressed();
    SetInitialReference();
}

// --- Read-outs and HUD pieces ---------------------------------------------------------

void InGameController::ShowPauseButton(bool isShow) {
    if (pauseBtn) pauseBtn->SetActive(isShow);
}

// Sets the canvas on or off; despite its name it answers no question.
void InGameController::IsOnKitCanvas(bool isOn) {
    if (KitCanvas) KitCanvas->SetActive(isOn);
}

void InGameController::UpdateTotalEnemyText(int targets) {
    if (!EnemyLeftText) return;
    // With a total of 10, 3 gives "3/10", while zero or a negative count gives a plain "0" without
    // the total.
    EnemyLeftText->SetText(targets <= 0 ? std::string("0")
                                        : std::to_string(targets) + "/" + std::to_string(totalEnemyPerLevel));
}

void InGameController::UpdateTimerText(const std::string& t_time) {
    if (!TimerText) return;
    // Awake hides the timer, so it first appears when a time is written. A mission that sends no
    // time never shows it from here.
    if (TimeObject) TimeObject->SetActive(true);
    TimerText->SetText(t_time);
}

void InGameController::CallEventBombDifuse(bool isTodefuse) {
    engine::Debug::Log(std::string("isToDefuse ") + (isTodefuse ? "True" : "False"));
    BombController* bomb = selectedBombController.get();
    if (!bomb) return;  // no bomb touched yet
    // Starting only raises the flag on the bomb. Letting go also tells the bomb at once that the
    // contact is over.
    bomb->isStartDefusing = isTodefuse;
    if (!isTodefuse) bomb->PlayerEnterToDefuse(false);
}

// --- Armour -------------------------------------------------------------------------

void InGameController::ActivateArmor() {
    // The flag is raised even without a player body. Armour is set to 100 rather than added, so
    // activating it at 40 gives 100, not 140.
    isArmorActive = true;
    if (kits::FPSPlayer* body = Player ? Player->GetComponent<kits::FPSPlayer>() : nullptr) body->armourPoints = 100.0f;
}

void InGameController::DeActivateArmor() {
    // Lowers the flag and informs the HUD; the body's armour points are not changed here.
    isArmorActive = false;
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->DeActivateArmor();
}

// --- Death, respawn, leaving ------------------------------------------------------------

void InGameController::SetPlayerDeadReferences() {
    // Takes the controls away and halts the inventory's running sequences, so no weapon action
    // goes on after death. ActiveLastPlayerWeapon is the counterpart that gives the controls back.
    if (GameControls) GameControls->SetInteractable(false);
    if (kits::PlayerWeapons* inventory = ref_PlayerWeapon.get()) {
        inventory->StopAllCoroutines();
        inventory->pullGrenadeState = kits::PlayerWeapons::kGrenadeIdle;
    }
}

void InGameController::ActiveLastPlayerWeapon() {
    // The weapon is chosen before the controls return, so the player cannot act before the
    // selection is made.
    SelectKitWeapon(lastWeaponIndex);
    if (GameControls) GameControls->SetInteractable(true);
}

void InGameController::DisableWhileLoad() {
    if (Player) Player->SetActive(false);
}

} // namespace game
