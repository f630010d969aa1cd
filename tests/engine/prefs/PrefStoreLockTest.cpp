// A store locked by another program (the prefs_locker helper holds an exclusive
// lock): the tool waits a little and then says so with its own exit code, and the
// game keeps playing in memory, shows that progress cannot be saved and writes
// everything through once the lock is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/runtime/Services.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefsCommand.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/TestFiles.h"

using engine::PrefProblem;
using engine::PrefState;
using engine::PrefStore;
using prefs_test::HelperProcess;
using prefs_test::TempDir;
using namespace std::chrono_literals;

#ifdef FPS_HELPER_prefs_locker

namespace {

// Holds an exclusive lock on the store at path until Release (or `seconds` pass).
class Lock {
public:
    explicit Lock(const std::string& path, const char* seconds = "60")
        : helper_(FPS_HELPER_prefs_locker, {path, seconds}) {
        held_ = helper_.started() && helper_.ReadLine(20s) == std::optional<std::string>("locked");
    }
    bool held() const { return held_; }
    // Lets go and waits until the lock is gone.
    void Release() {
        helper_.CloseInput();
        EXPECT_EQ(helper_.ReadLine(20s), std::optional<std::string>("released"));
        helper_.Wait();
    }

private:
    HelperProcess helper_;
    bool held_ = false;
};

struct Result {
    int code;
    std::string out;
    std::string err;
};

Result RunPrefs(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = engine::PrefsCommand::Run(args, out, err);
    return {code, out.str(), err.str()};
}

std::string MakeStore(const TempDir& dir) {
    std::string path = dir.File("prefs.sqlite");
    PrefStore store;
    EXPECT_TRUE(store.Open(path));
    store.SetInt("TotalCoins", 5000);
    store.SetString("Name", "Ann");
    return path;
}

TEST(PrefStoreLock, CommandsWaitForAShortLockAndReportALongOneAsLocked) {
    TempDir dir;
    const std::string path = MakeStore(dir);
    {
        Lock brief(path, "0.5"); // shorter than the busy timeout: waited for
        ASSERT_TRUE(brief.held());
        Result get = RunPrefs({"get", "TotalCoins", "--prefs", path});
        EXPECT_EQ(get.code, 0) << get.err;
        EXPECT_EQ(get.out, "5000\n");
    }

    Lock lock(path);
    ASSERT_TRUE(lock.held());
    const auto before = prefs_test::FolderPicture(dir.Path());
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"get", "TotalCoins"}, {"get", "Absent"}, {"set", "TotalCoins", "int", "1"}};
    for (std::vector<std::string> args : commands) {
        args.insert(args.end(), {"--prefs", path});
        Result r = RunPrefs(args);
        EXPECT_EQ(r.code, 3) << args[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_NE(r.err.find("locked by another program"), std::string::npos) << args[0] << ": " << r.err;
    }
    EXPECT_EQ(prefs_test::FolderPicture(dir.Path()), before);
    lock.Release();
    EXPECT_EQ(RunPrefs({"get", "TotalCoins", "--prefs", path}).out, "5000\n");
}

TEST(PrefStoreLock, StoreLockedAtOpenKeepsValuesInMemoryAndWritesTheLatestThrough) {
    TempDir dir;
    const std::string path = MakeStore(dir);
    Lock lock(path);
    ASSERT_TRUE(lock.held());

    std::vector<std::pair<bool, std::string>> heard;
    std::vector<std::string> messages;
    PrefStore store;
    store.SetBusyTimeout(100);
    store.SetMessageSink([&](const std::string& m) { messages.push_back(m); });
    store.SetSavingListener([&](bool saving, const std::string& why) { heard.emplace_back(saving, why); });
    EXPECT_FALSE(store.Open(path));
    EXPECT_EQ(store.state(), PrefState::Pending);
    EXPECT_EQ(store.problem(), PrefProblem::Locked);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].first);
    EXPECT_NE(heard[0].second.find("locked"), std::string::npos) << heard[0].second;

    store.SetInt("TotalCoins", 10);
    store.SetInt("TotalCoins", 20);
    store.SetString("Level", "3");
    EXPECT_EQ(store.GetInt("TotalCoins"), 20); // reads see what waits to be written
    EXPECT_EQ(store.PendingCount(), 2u);

    // Tries come once per interval of the caller's clock and fail while locked.
    store.RetryPending(100.0);
    store.RetryPending(100.0 + PrefStore::kRetryIntervalSeconds * 0.5);
    store.RetryPending(100.0 + PrefStore::kRetryIntervalSeconds);
    EXPECT_EQ(store.state(), PrefState::Pending);

    lock.Release();
    store.RetryPending(100.0 + PrefStore::kRetryIntervalSeconds * 1.5); // not due yet
    EXPECT_EQ(store.state(), PrefState::Pending);
    store.RetryPending(100.0 + PrefStore::kRetryIntervalSeconds * 2);
    EXPECT_EQ(store.state(), PrefState::Saving);
    EXPECT_EQ(store.PendingCount(), 0u);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].first);

    // The latest value of each pending key, and what the file held besides.
    EXPECT_EQ(RunPrefs({"list", "--prefs", path}).out, "Level\tstring\t3\nName\tstring\tAnn\nTotalCoins\tint\t20\n");
    EXPECT_EQ(store.GetString("Name"), "Ann");
}

TEST(PrefStoreLock, GameShowsThatProgressCannotBeSavedAndWritesThroughOnceUnlocked) {
    TempDir dir;
    const std::string path = MakeStore(dir);
    const std::string tracePath = dir.File("trace.jsonl");
    {
        engine::EngineConfig config;
        config.prefsPath = path;
        config.tracePath = tracePath;
        engine::Engine engine(config);
        engine::Services& services = engine.services();
        services.prefs.SetBusyTimeout(100);
        auto noticeShown = [&] {
            for (const engine::GuiCommand& c : services.gui.Commands())
                if (c.text.rfind("Progress cannot be saved", 0) == 0) return true;
            return false;
        };

        engine::PlayerPrefs::SetInt("TotalCoins", 5100);
        engine.Frame(0.25);
        EXPECT_FALSE(noticeShown());

        Lock lock(path);
        ASSERT_TRUE(lock.held());
        engine::PlayerPrefs::SetInt("TotalCoins", 5200); // waits the busy timeout, then goes on in memory
        engine::PlayerPrefs::SetInt("TotalCoins", 5300);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("TotalCoins"), 5300);
        EXPECT_EQ(engine::PlayerPrefs::GetString("Name"), "Ann"); // what the file held is still there
        for (int i = 0; i < 8; ++i) {
            engine.Frame(0.25);
            ASSERT_TRUE(noticeShown()) << "frame " << i;
        }
        EXPECT_EQ(services.prefs.state(), PrefState::Pending);

        lock.Release();
        for (int i = 0; i < 8 && services.prefs.state() == PrefState::Pending; ++i) engine.Frame(0.25);
        EXPECT_EQ(services.prefs.state(), PrefState::Saving);
        engine.Frame(0.25);
        EXPECT_FALSE(noticeShown());
    }
    EXPECT_EQ(RunPrefs({"get", "TotalCoins", "--prefs", path}).out, "5300\n");

    // The trace tells when saving failed and when it came back, and the log says why.
    std::vector<std::string> states;
    bool logged = false;
    for (const auto& line : test::ReadJsonLines(tracePath)) {
        if (line["event"] == "saving") states.push_back(line["state"].get<std::string>());
        if (line["event"] == "log" && line["level"] == "warning" &&
            line["text"].get<std::string>().find("locked by another program") != std::string::npos)
            logged = true;
    }
    EXPECT_EQ(states, (std::vector<std::string>{"failing", "recovered"}));
    EXPECT_TRUE(logged);
}

// A batch that finds the file locked stays whole in memory and reaches the file in
// one piece once it can be written.
TEST(PrefStoreLock, ABatchBegunOnALockedFileIsWrittenThroughTogether) {
    TempDir dir;
    const std::string path = MakeStore(dir);
    PrefStore store;
    store.SetMessageSink([](const std::string&) {});
    ASSERT_TRUE(store.Open(path));
    store.SetBusyTimeout(50);
    Lock lock(path);
    ASSERT_TRUE(lock.held());

    store.BeginBatch();
    EXPECT_EQ(store.state(), PrefState::Pending);
    EXPECT_FALSE(store.SetInt("TotalCoins", 3000));
    EXPECT_FALSE(store.SetString("Rifle", "Purchase"));
    EXPECT_FALSE(store.CommitBatch());
    EXPECT_EQ(store.GetInt("TotalCoins"), 3000);
    EXPECT_EQ(store.PendingCount(), 2u);
    EXPECT_FALSE(store.WriteThrough());

    lock.Release();
    EXPECT_TRUE(store.WriteThrough());
    PrefStore reader;
    ASSERT_TRUE(reader.OpenReadOnly(path));
    EXPECT_EQ(reader.GetInt("TotalCoins"), 3000);
    EXPECT_EQ(reader.GetString("Rifle"), "Purchase");
}

} // namespace

#endif
