// Kills the game with SIGKILL at random moments while it pays mission and match
// results, sells weapons, grenades, armour and medikits, unlocks levels and weapons
// and pays rewarded videos, and checks the save file after every kill: SQLite finds
// it intact, the game opens it where it is (nothing moved aside), and it holds
// exactly the state after the last whole operation, or after the one the kill
// interrupted when that one had already reached the file. A clean run of the same
// operations gives the state after each of them.
//
// The game runs in a forked copy of the test process (the world is built once, then
// every copy starts from the same save file). Half the kills come from inside, right
// after a chosen preference write (between the writes of one operation); the other
// half from the test after a seeded delay measured in microseconds, so they also land
// inside SQLite's own commits. FPS_CRASH_KILLS sets the number of kills (default 200;
// `./run crash` runs 1000) and FPS_CRASH_SEED the seed (default 15).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/TDM_Stats.h"
#include "game/economy/StoreController.h"
#include "game/economy/WeaponSelectionUI.h"
#include "game/economy/WeaponUIController.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/shell/PrefKeys.h"
#include "kits/KitTypes.h"
#include "tests/game/hud/HudTestSupport.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
namespace Keys = game::PrefKeys;

namespace {

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// What the running copy tells the test, in memory shared across the fork; it
// survives the kill.
struct Progress {
    std::atomic<int> started{0};    // operations begun
    std::atomic<int> done{0};       // operations finished
    std::atomic<int> writes{0};     // preference writes since the operations began
    std::atomic<int> opWrites{0};   // preference writes of the operation under way
    std::atomic<int> running{0};    // 1 from the first operation on
    std::atomic<int> finished{0};   // 1 once every operation is done
    std::atomic<long> micros{0};    // duration of the operations (the clean run)
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<long>::is_always_lock_free);

Progress* SharedProgress() {
    void* memory = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) Progress();
}

// Every entry of a store, one line: what "the state" of the save file means here.
std::string StateOf(engine::PrefStore& store) {
    std::string state;
    for (const engine::PrefEntry& e : store.List())
        state += e.key + '\x1f' + engine::PrefStore::TypeName(e.type) + '\x1f' + e.text + '\x1e';
    return state;
}

std::string Readable(const std::string& state) {
    std::string out;
    for (char c : state) out += c == '\x1f' ? '=' : c == '\x1e' ? ' ' : c;
    return out;
}

// The keys in which two states differ, for messages.
std::string Difference(const std::string& got, const std::string& want) {
    auto split = [](const std::string& s) {
        std::map<std::string, std::string> m;
        size_t start = 0;
        for (size_t end; (end = s.find('\x1e', start)) != std::string::npos; start = end + 1) {
            const std::string entry = s.substr(start, end - start);
            const size_t cut = entry.find('\x1f');
            m[entry.substr(0, cut)] = entry.substr(cut + 1);
        }
        return m;
    };
    const auto a = split(got), b = split(want);
    std::string out;
    for (const auto& [key, value] : a)
        if (auto it = b.find(key); it == b.end() || it->second != value)
            out += key + ": " + Readable(value) + " (expected " + (it == b.end() ? "absent" : Readable(it->second)) + ") ";
    for (const auto& [key, value] : b)
        if (!a.count(key)) out += key + ": absent (expected " + Readable(value) + ") ";
    return out;
}

// The economy's operations, each one call into the game as a button, the result
// panel, the match board or the ad network would make it.
enum class Kind { BuyWeapon, BuyWeaponInStore, BuyGrenades, BuyGrenadesInStore, BuyArmour, BuyMedikits, UnlockAll,
                  MissionWon, MissionLost, DeathmatchResult, AdReward, RemoveAdsAndUnlock };

struct Operation {
    Kind kind;
    int arg = 0; // weapon, medikit pack, older level or reward kind by index
};

const char* const kWeapons[] = {"A", "B", "C", "D", "Pistol"};
const char* const kAdRewards[] = {"MediKit", "FreeCash", "FreeCash200", "Grenade", "WatchVideoForGranades"};
constexpr int kLevels = 8;

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::BuyWeapon: return "weapon purchases";
    case Kind::BuyWeaponInStore: return "weapon purchases in the store";
    case Kind::BuyGrenades: return "grenade purchases";
    case Kind::BuyGrenadesInStore: return "grenade purchases in the store";
    case Kind::BuyArmour: return "armour purchases";
    case Kind::BuyMedikits: return "medikit purchases";
    case Kind::UnlockAll: return "unlocking all weapons";
    case Kind::MissionWon: return "won missions";
    case Kind::MissionLost: return "lost missions";
    case Kind::DeathmatchResult: return "deathmatch results";
    case Kind::AdReward: return "ad rewards";
    case Kind::RemoveAdsAndUnlock: return "the inventory's Testing";
    }
    return "?";
}

std::string Describe(const Operation& op) {
    switch (op.kind) {
    case Kind::BuyWeapon: return std::string("buy weapon ") + kWeapons[op.arg];
    case Kind::BuyWeaponInStore: return std::string("buy weapon in store ") + kWeapons[op.arg];
    case Kind::BuyGrenades: return "buy grenades";
    case Kind::BuyGrenadesInStore: return "buy grenades in store";
    case Kind::BuyArmour: return "buy armour";
    case Kind::BuyMedikits: return "buy medikit pack " + std::to_string(op.arg);
    case Kind::UnlockAll: return "unlock all weapons";
    case Kind::MissionWon: return op.arg < 0 ? "win the newest level" : "win level " + std::to_string(op.arg);
    case Kind::MissionLost: return "lose the newest level";
    case Kind::DeathmatchResult: return "deathmatch result";
    case Kind::AdReward: return std::string("ad reward ") + kAdRewards[op.arg];
    case Kind::RemoveAdsAndUnlock: return "remove ads and unlock all weapons (Testing)";
    }
    return "?";
}

// A seeded sequence: every kind of operation once, the rest mostly wins of the
// newest level and purchases, all in a shuffled order.
std::vector<Operation> MakeSequence(uint64_t seed, int count) {
    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
    auto random = [&](Kind kind) {
        switch (kind) {
        case Kind::BuyWeapon:
        case Kind::BuyWeaponInStore: return Operation{kind, pick(5)};
        case Kind::BuyMedikits: return Operation{kind, pick(3)};
        case Kind::AdReward: return Operation{kind, pick(5)};
        case Kind::MissionWon: return Operation{kind, pick(3) == 0 ? pick(2) : -1};
        default: return Operation{kind};
        }
    };
    constexpr Kind kOften[] = {Kind::MissionWon,  Kind::MissionWon, Kind::MissionWon,  Kind::MissionLost,
                               Kind::BuyWeapon,   Kind::BuyGrenades, Kind::BuyArmour,  Kind::BuyMedikits,
                               Kind::DeathmatchResult, Kind::AdReward};
    std::vector<Operation> ops;
    for (int k = 0; k <= static_cast<int>(Kind::RemoveAdsAndUnlock); ++k) ops.push_back(random(static_cast<Kind>(k)));
    while (static_cast<int>(ops.size()) < count) ops.push_back(random(kOften[pick(std::size(kOften))]));
    std::shuffle(ops.begin(), ops.end(), rng);
    return ops;
}

// The services, the store screens, the ad orchestrator and a play scene, with the
// save file at base.sqlite holding the first run's values and cash to spend.
struct EconomyWorld : hudtest::HudScene {
    game::WeaponSelectionUI* selection = nullptr;
    game::WeaponUIController* store = nullptr;
    game::StoreController* medikits = nullptr;
    game::UltimatePluginManager* ads = nullptr;
    bool built = false;

    EconomyWorld() : HudScene(true) {
        // More levels to unlock than the fixture's three; the ones past its templates
        // load empty, which a result does not mind.
        game::MissionManager::Mission& mission = catalogue().TotalMissions.front();
        for (int i = static_cast<int>(mission.MSG.size()); i < kLevels; ++i) {
            mission.SceneName.push_back("Level_1");
            mission.reward.push_back(100 * (i + 1));
            mission.Xp.push_back(10 * (i + 1));
            mission.MSG.push_back("Level " + std::to_string(i + 1));
            mission.ObjectiveTimeOrKill.push_back(3);
        }
        for (size_t i = 0; i < inventory().AllWeapons.size(); ++i)
            inventory().AllWeapons[i].Price = 2000 + 500 * static_cast<int>(i);
        inventory().GrenadePrice = 1000;
        inventory().GrenadeCount = 3;
        inventory().ArmorPrice = 1500;
        inventory().ArmorCount = 2;
        selection = engine::GameObject::Create("Selection")->AddComponent<game::WeaponSelectionUI>();
        store = engine::GameObject::Create("WeaponStore")->AddComponent<game::WeaponUIController>();
        medikits = engine::GameObject::Create("MedikitStore")->AddComponent<game::StoreController>();
        ads = engine::GameObject::Create("Ads")->AddComponent<game::UltimatePluginManager>();
        engine::PlayerPrefs::SetInt(Keys::TotalCoins, 150000);
        // A first play scene, so the HUD's own first-run value is in place before the kills.
        Build(0);
        Frames(2);
    }

    std::string Base() const { return (dir / "prefs.sqlite").string(); }

    void Play(bool won, int level) {
        Rebuild(level);
        if (won) controller->MissionComplete();
        else controller->LevelFailed();
        // The panel comes up 1.5 s or 2 s later and pays as it opens.
        for (int i = 0; i < 40 && !hud->CurrentPanel(); ++i) engine->Frame(0.1);
    }

    void Perform(const Operation& op) {
        switch (op.kind) {
        case Kind::BuyWeapon: selection->PurchaseWeapon(kWeapons[op.arg]); break;
        case Kind::BuyWeaponInStore:
            store->UpdateWeaponUI(kWeapons[op.arg]);
            store->PurchaseWeapon();
            break;
        case Kind::BuyGrenades: selection->PurchaseGrenade(); break;
        case Kind::BuyGrenadesInStore: store->PurchaseGrenade(); break;
        case Kind::BuyArmour: store->PurchaseArmor(); break;
        case Kind::BuyMedikits: medikits->MediKitClicked(op.arg); break;
        case Kind::UnlockAll: selection->UnlockAllWithCash(); break;
        case Kind::MissionWon: {
            const int newest = catalogue().GetunLockedLevels("Mission_1");
            Play(true, op.arg < 0 ? newest : std::min(op.arg, newest));
            break;
        }
        case Kind::MissionLost: Play(false, catalogue().GetunLockedLevels("Mission_1")); break;
        case Kind::DeathmatchResult: {
            engine::GameObject* board = engine::GameObject::Create("Board");
            board->AddComponent<game::TDM_Stats>()->FillBoard();
            engine::Time::SetTimeScale(1.0f);
            engine::Destroy(board);
            break;
        }
        case Kind::AdReward: ads->OnVideoComplete(kAdRewards[op.arg]); break;
        case Kind::RemoveAdsAndUnlock: inventory().Testing(); break;
        }
    }
};

// One run of the operations in a forked copy on a copy of the save file. With
// killAtWrite above 0 the copy kills itself right after that preference write; with
// `states` set it records the state before the first and after every operation
// there (one line each). It never returns: it is killed, or exits once done.
[[noreturn]] void RunCopy(EconomyWorld& world, const std::vector<Operation>& ops, const std::string& file,
                          Progress& progress, int killAtWrite, const std::string& states) {
    engine::PrefStore& prefs = world.engine->services().prefs;
    prefs.SetMessageSink([](const std::string&) {});
    if (!prefs.Open(file)) _exit(3);
    std::ofstream out;
    if (!states.empty()) out.open(states);
    prefs.SetWriteListener([&](std::string_view, engine::PrefType, const std::string&) {
        ++progress.opWrites;
        if (++progress.writes == killAtWrite) std::raise(SIGKILL);
    });
    if (out) out << StateOf(prefs) << '\n';
    const auto start = std::chrono::steady_clock::now();
    progress.running = 1;
    for (const Operation& op : ops) {
        progress.opWrites = 0;
        ++progress.started;
        world.Perform(op);
        ++progress.done;
        if (out) out << StateOf(prefs) << '\n';
    }
    progress.micros = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    if (out) out.close();
    progress.finished = 1;
    if (killAtWrite == 0 && states.empty()) {
        while (true) pause(); // a timed kill is on its way
    }
    _exit(0);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

bool MovedAside(const fs::path& file) {
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(file.filename().string() + ".broken-", 0) == 0) return true;
    return false;
}

struct Tally {
    int kills = 0;
    int midOperation = 0;   // an operation had begun and not finished
    int midWrites = 0;      // ... and had already made at least one preference write
    int insideCommit = 0;   // a rollback journal was left behind: the kill hit a transaction
    int timedInside = 0;    // ... of the kills after a delay
    int faults = 0;
    std::map<std::string, int> faultsDuring; // by the operation under way
    std::vector<std::string> faultTexts;
};

void Fault(Tally& t, const std::string& text) {
    ++t.faults;
    if (t.faultTexts.size() < 12) t.faultTexts.push_back(text);
}

// Waits for the copy to end; false (after killing it) when it takes longer than a minute.
bool Reap(pid_t pid, int& status) {
    for (int i = 0; i < 60000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

TEST(EconomyCrashSafety, KillsAtRandomMomentsLeaveAnIntactStoreAtAWholeOperation) {
    const int kills = EnvInt("FPS_CRASH_KILLS", 200);
    const uint64_t seed = static_cast<uint64_t>(EnvInt("FPS_CRASH_SEED", 15));
    constexpr int kSequences = 4;
    constexpr int kOperations = 20;

    EconomyWorld world;
    // The copies start from the file alone: nothing of this process's store goes with them.
    world.engine->services().prefs.Close();
    Progress* progress = SharedProgress();
    ASSERT_NE(progress, nullptr);

    struct Sequence {
        std::vector<Operation> ops;
        std::vector<std::string> states; // before the first and after every operation
        int writes = 0;                  // preference writes of the whole clean run
        long micros = 0;
    };
    std::vector<Sequence> sequences(kSequences);
    for (int s = 0; s < kSequences; ++s) {
        Sequence& seq = sequences[static_cast<size_t>(s)];
        seq.ops = MakeSequence(seed * 1000 + static_cast<uint64_t>(s), kOperations);
        const std::string file = (world.dir / ("clean" + std::to_string(s) + ".sqlite")).string();
        const std::string states = (world.dir / ("clean" + std::to_string(s) + ".txt")).string();
        fs::copy_file(world.Base(), file, fs::copy_options::overwrite_existing);
        new (progress) Progress();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunCopy(world, seq.ops, file, *progress, 0, states);
        int status = 0;
        ASSERT_TRUE(Reap(pid, status));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "clean run " << s << ": status " << status;
        seq.states = ReadLines(states);
        seq.writes = progress->writes;
        seq.micros = progress->micros;
        ASSERT_EQ(seq.states.size(), seq.ops.size() + 1);
        // The clean run did earn, spend and unlock.
        EXPECT_NE(seq.states.front(), seq.states.back());
        engine::PrefStore check;
        check.SetMessageSink([](const std::string&) {});
        ASSERT_TRUE(check.OpenReadOnly(file));
        EXPECT_EQ(StateOf(check), seq.states.back()) << "the clean run's file holds its last state";
        EXPECT_GT(check.GetInt("Mission_1"), 0);
    }

    std::mt19937_64 rng(seed);
    Tally tally;
    const std::string file = (world.dir / "killed.sqlite").string();
    for (int trial = 0; trial < kills; ++trial) {
        const Sequence& seq = sequences[static_cast<size_t>(trial % kSequences)];
        // Each sequence in turn, killed from inside and after a delay in turn.
        const bool fromInside = (trial / kSequences) % 2 == 0;
        const int killAt = fromInside ? 1 + static_cast<int>(rng() % static_cast<uint64_t>(seq.writes)) : 0;
        const long delay = fromInside ? 0 : static_cast<long>(rng() % static_cast<uint64_t>(seq.micros + 1));
        for (const char* suffix : {"", "-journal"}) fs::remove(file + suffix);
        fs::copy_file(world.Base(), file);
        new (progress) Progress();

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) RunCopy(world, seq.ops, file, *progress, killAt, std::string());
        if (!fromInside) {
            while (!progress->running && waitpid(pid, nullptr, WNOHANG) == 0) std::this_thread::yield();
            timespec until{};
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_nsec += (delay % 1000000) * 1000;
            until.tv_sec += delay / 1000000 + until.tv_nsec / 1000000000;
            until.tv_nsec %= 1000000000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_TRUE(Reap(pid, status)) << "trial " << trial << " hung";
        const std::string what = "trial " + std::to_string(trial) + " (" +
                                 (fromInside ? "killed after write " + std::to_string(killAt)
                                             : "killed after " + std::to_string(delay) + " us") +
                                 ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what << ": status " << status;
        ++tally.kills;
        const int done = progress->done;
        const int started = progress->started;
        const bool mid = started > done;
        if (mid) ++tally.midOperation;
        if (mid && progress->opWrites > 0) ++tally.midWrites;
        if (fs::exists(file + "-journal") && fs::file_size(file + "-journal") > 0) {
            ++tally.insideCommit;
            if (!fromInside) ++tally.timedInside;
        }

        // The game opens it where it is, with SQLite's own recovery of a cut transaction.
        engine::PrefStore store;
        std::string messages;
        store.SetMessageSink([&](const std::string& m) { messages += m + "\n"; });
        if (!store.Open(file) || store.state() != engine::PrefState::Saving || MovedAside(file)) {
            Fault(tally, what + ": the game could not open the save file where it is: " + messages);
            continue;
        }
        const std::string state = StateOf(store);
        store.Close();
        if (const std::string verdict = IntegrityCheck(file); verdict != "ok")
            Fault(tally, what + ": integrity check says " + verdict);
        const bool atDone = state == seq.states[static_cast<size_t>(done)];
        const bool atStarted = mid && state == seq.states[static_cast<size_t>(started)];
        if (!atDone && !atStarted) {
            std::string text = what + ", " + std::to_string(done) + " operations done";
            if (mid) text += ", during \"" + Describe(seq.ops[static_cast<size_t>(done)]) + "\"";
            Fault(tally, text + ": " + Difference(state, seq.states[static_cast<size_t>(done)]));
            ++tally.faultsDuring[mid ? KindName(seq.ops[static_cast<size_t>(done)].kind) : "between operations"];
        }
    }

    std::cout << "[ crash    ] " << tally.kills << " kills, " << tally.midOperation << " mid-operation ("
              << tally.midWrites << " after the operation's first write), " << tally.insideCommit
              << " inside a transaction (" << tally.timedInside << " of the timed ones), " << tally.faults
              << " faults\n";
    for (const auto& [during, count] : tally.faultsDuring)
        std::cout << "[ crash    ]   " << count << " during " << during << "\n";
    RecordProperty("kills", tally.kills);
    RecordProperty("midOperation", tally.midOperation);
    RecordProperty("faults", tally.faults);
    std::string texts;
    for (const std::string& t : tally.faultTexts) texts += "  " + t + "\n";
    EXPECT_EQ(tally.faults, 0) << texts;
    EXPECT_EQ(tally.kills, kills);
    // The kills do land inside the operations, not only between them.
    EXPECT_GT(tally.midWrites, kills / 8);
    munmap(progress, sizeof(Progress));
}

// A first start killed right after any of its preference writes (the catalogue's,
// the wallet's and the inventory's first-run values), or after a seeded delay (also
// while the store file is being created): the next start completes the first run, so
// the save file ends exactly as after a first start that was not killed.
TEST(EconomyCrashSafety, AFirstStartKilledAnywhereIsCompletedByTheNextStart) {
    test::TempDir dir("fps_crash_first_start");
    Progress* progress = SharedProgress();
    ASSERT_NE(progress, nullptr);
    // Starts the services on file in a forked copy, killed after write killAt (0: never)
    // or by the test after delay microseconds (below 0: never).
    auto start = [&](const std::string& file, int killAt, long delay = -1) {
        new (progress) Progress();
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        const pid_t pid = fork();
        if (pid == 0) {
            engine::RegisterEngineTypes();
            engine::RegisterUiTypes();
            kits::RegisterKitTypes();
            game::RegisterGameTypes();
            engine::EngineConfig cfg;
            cfg.contentDir = FPS_TEST_FIXTURES "/hud";
            cfg.prefsPath = file;
            engine::Engine engine(cfg);
            engine.services().prefs.SetWriteListener([&](std::string_view, engine::PrefType, const std::string&) {
                if (++progress->writes == killAt) std::raise(SIGKILL);
            });
            engine::Instantiate(engine::Resources::Load("Services"));
            engine.Frame(1.0 / 60);
            _exit(0);
        }
        if (pid > 0 && delay >= 0) {
            until.tv_nsec += (delay % 1000000) * 1000;
            until.tv_sec += delay / 1000000 + until.tv_nsec / 1000000000;
            until.tv_nsec %= 1000000000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            kill(pid, SIGKILL);
        }
        int status = -1;
        if (pid < 0 || !Reap(pid, status)) return -1;
        return status;
    };
    auto stateOf = [](const std::string& file) {
        engine::PrefStore store;
        store.SetMessageSink([](const std::string&) {});
        if (!store.Open(file) || store.state() != engine::PrefState::Saving || MovedAside(file))
            return std::string("<not opened where it is>");
        return StateOf(store);
    };

    const std::string clean = (dir.path / "clean.sqlite").string();
    const auto begin = std::chrono::steady_clock::now();
    const int status = start(clean, 0);
    const long micros = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const int writes = progress->writes;
    const std::string expected = stateOf(clean);
    // The first run gave the starter weapon, the grenades and the medikits.
    ASSERT_NE(expected.find(std::string("Pistol\x1fstring\x1fPurchase")), std::string::npos) << Readable(expected);
    ASSERT_NE(expected.find(std::string(Keys::Equiped) + "\x1fstring\x1fPistol"), std::string::npos);
    ASSERT_GE(writes, 10);

    for (int killAt = 1; killAt <= writes; ++killAt) {
        const std::string file = (dir.path / ("killed" + std::to_string(killAt) + ".sqlite")).string();
        const int killed = start(file, killAt);
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "write " << killAt << ": " << killed;
        EXPECT_EQ(IntegrityCheck(file), "ok") << "write " << killAt;
        const int again = start(file, 0);
        ASSERT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 0) << again;
        const std::string state = stateOf(file);
        EXPECT_EQ(state, expected) << "killed after write " << killAt << ", then started again: "
                                   << Difference(state, expected);
    }

    std::mt19937_64 rng(static_cast<uint64_t>(EnvInt("FPS_CRASH_SEED", 15)));
    int killedInside = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const long delay = static_cast<long>(rng() % static_cast<uint64_t>(micros + 1));
        const std::string file = (dir.path / ("timed" + std::to_string(trial) + ".sqlite")).string();
        const int killed = start(file, 0, delay);
        ASSERT_TRUE(killed != -1) << "trial " << trial << " hung";
        if (WIFSIGNALED(killed) && progress->writes < writes) ++killedInside;
        ASSERT_EQ(start(file, 0), 0) << "trial " << trial;
        const std::string state = stateOf(file);
        EXPECT_EQ(state, expected) << "killed after " << delay << " us, then started again: "
                                   << Difference(state, expected);
    }
    // Most timed kills cut the first run short.
    EXPECT_GT(killedInside, 0);
    munmap(progress, sizeof(Progress));
}

} // namespace
