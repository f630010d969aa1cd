// The result board: the reward with the bonus for the player's estimated kills, the
// player's stored name, the stable ranking into the rows, the frozen world and the
// continue button after 3 s of real time.
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "game/deathmatch/TDM_Stats.h"
#include "game/economy/StoreManager.h"
#include "tests/game/deathmatch/DeathmatchTestSupport.h"

using deathmatchtest::Match;
using game::SoldierStats;
using game::TDM_Stats;

namespace {

// The vectors hold the same texts as the TDM_Stats fields, one for each row from the top, so a
// test can read what the board wrote.
struct Board {
    TDM_Stats* stats = nullptr;
    std::vector<engine::Text*> companionNames, companionKills, enemyNames, enemyKills;
    engine::Text* reward = nullptr;
    engine::Button* continueBtn = nullptr;
};

// Makes a record with no soldier behind it, so a test can set the kills directly instead of
// playing them out.
SoldierStats* Record(const std::string& name, int kills) {
    SoldierStats* r = engine::GameObject::Create("Record")->AddComponent<SoldierStats>();
    r->Name = name;
    r->kills = kills;
    return r;
}

// A board with `rows` rows per team over these records, hidden until Show().
Board MakeBoard(const std::vector<SoldierStats*>& companions, const std::vector<SoldierStats*>& enemies, size_t rows) {
    // The first companion record is the player's: its name and kills are overwritten when the
    // board is filled. There may be more records than rows.
    Board b;
    engine::GameObject* o = engine::GameObject::Create("Board");
    o->SetActive(false);
    b.stats = o->AddComponent<TDM_Stats>();
    // Each new text goes both into the test's list and into the component's field, which keeps the
    // two in the same order.
    auto labels = [&](std::vector<engine::Text*>& out, std::vector<engine::Handle<engine::Text>>& field) {
        for (size_t i = 0; i < rows; ++i) {
            out.push_back(Match::Label("Row"));
            field.emplace_back(out.back());
        }
    };
    labels(b.companionNames, b.stats->companionNames);
    labels(b.companionKills, b.stats->companionKills);
    labels(b.enemyNames, b.stats->enemyNames);
    labels(b.enemyKills, b.stats->enemyKills);
    for (SoldierStats* r : companions) b.stats->companionData.emplace_back(r);
    for (SoldierStats* r : enemies) b.stats->enemyData.emplace_back(r);
    b.reward = Match::Label("Reward");
    b.stats->rewardText = b.reward;
    engine::GameObject* button = engine::GameObject::Create("Continue");
    b.continueBtn = button->AddComponent<engine::Button>();
    // Starts off, so that finding the button pressable later means the board enabled it.
    b.continueBtn->SetInteractable(false);
    b.stats->continueBtn = b.continueBtn;
    return b;
}

// Filling happens once the board is active, so tests run a frame after this before they read it.
void Show(Board& b) { b.stats->gameObject().SetActive(true); }

// Needed by tests that compare the stored coins before and after the reward.
void AddWallet() {
    engine::GameObject* services = engine::GameObject::Create("Wallet");
    services->AddComponent<game::StoreManager>();
}

} // namespace

// The player's kills are the limit of 15 less the companions' rows, never below 0: 12 leaves 3,
// and 18 gives 0. In these cases the bonus is 20 for each kill from 3 kills up, so 3 gives 60
// while 2 gives nothing.
TEST(TDM_Stats, ThePlayersEstimatedKillsAndTheReward) {
    const struct {
        int companionKills;  // the companions' rows together
        int playerKills;
        int bonus;
    } cases[] = {{10, 5, 100}, {12, 3, 60}, {13, 2, 0}, {14, 1, 0}, {15, 0, 0}, {18, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.companionKills);
        Match m(15);
        AddWallet();
        m.Frame();
        // Compared as a difference, so coins already stored do not disturb the check.
        const int coinsBefore = engine::PlayerPrefs::GetInt("TotalCoins");
        // With 10 companion kills the rows hold 0, 6 and 4. Cobra's 9 is the fourth record on a
        // board of three rows; counting it would make 19 and leave the player 0 instead of 5.
        SoldierStats* player = Record("", 0);
        // The first rows hold the companions' kills; a record past the rows does not count.
        Board b = MakeBoard({player, Record("Ace", c.companionKills - 4), Record("Bolt", 4), Record("Cobra", 9)},
                            {Record("Viper", 3)}, 3);
        Show(b);
        m.Frame();
        EXPECT_EQ(player->kills, c.playerKills);
        const int reward = std::stoi(b.reward->text());
        // The base reward varies, so once the bonus is taken off only its range can be checked.
        EXPECT_GE(reward - c.bonus, TDM_Stats::kRewardMin);
        EXPECT_LE(reward - c.bonus, TDM_Stats::kRewardMax);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("TotalCoins") - coinsBefore, reward);
        EXPECT_TRUE(b.stats->filled());
        EXPECT_EQ(b.stats->reward(), reward);
        EXPECT_EQ(b.stats->playerKills(), c.playerKills);
    }
}

TEST(TDM_Stats, ThePlayersNameIsCreatedOnceAndKept) {
    Match m;
    m.Frame();
    // The test needs a store without a name, or it would not see one being created.
    ASSERT_FALSE(engine::PlayerPrefs::HasKey("PName"));
    SoldierStats* first = Record("", 0);
    Board b1 = MakeBoard({first, Record("Ace", 1)}, {Record("Viper", 1)}, 2);
    Show(b1);
    m.Frame();
    const std::string name = engine::PlayerPrefs::GetString("PName");
    // Seven characters of "Player0" and a three-digit number, from "Player0300" to "Player0899".
    ASSERT_EQ(name.size(), 10u);
    EXPECT_EQ(name.substr(0, 7), "Player0");
    const int number = std::stoi(name.substr(7));
    EXPECT_GE(number, 300);
    EXPECT_LE(number, 899);
    EXPECT_EQ(first->Name, name);

    // The next match's board reuses it.
    SoldierStats* second = Record("", 0);
    Board b2 = MakeBoard({second, Record("Ace", 1)}, {Record("Viper", 1)}, 2);
    Show(b2);
    m.Frame();
    EXPECT_EQ(engine::PlayerPrefs::GetString("PName"), name);
    EXPECT_EQ(second->Name, name);
}

TEST(TDM_Stats, RowsRankByKillsAndEqualKillsKeepTheirOrder) {
    Match m(15);
    m.Frame();
    // A stored name is used as it is, which makes the player's row predictable.
    engine::PlayerPrefs::SetString("PName", "Player0500");
    // Companions: 3 + 5 + 5 = 13 in the rows, so the player is shown with 2.
    Board b = MakeBoard({Record("", 0), Record("Ace", 3), Record("Bolt", 5), Record("Cobra", 5)},
                        {Record("Viper", 2), Record("Wolf", 6), Record("Hawk", 2), Record("Raven", 6)}, 4);
    Show(b);
    m.Frame();
    // The player's record goes in first with 0 kills and comes out last with 2, behind Ace's 3, so
    // the estimate is already in place when the rows are ranked. Bolt and Cobra tie at 5 and keep
    // the order they were given in.
    const std::vector<std::string> names{"Bolt", "Cobra", "Ace", "Player0500"};
    const std::vector<std::string> kills{"5", "5", "3", "2"};
    const std::vector<std::string> enemyNames{"Wolf", "Raven", "Viper", "Hawk"};
    const std::vector<std::string> enemyKills{"6", "6", "2", "2"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.companionNames[i]->text(), names[i]);
        EXPECT_EQ(b.companionKills[i]->text(), kills[i]);
        EXPECT_EQ(b.enemyNames[i]->text(), enemyNames[i]);
        EXPECT_EQ(b.enemyKills[i]->text(), enemyKills[i]);
    }
    EXPECT_EQ(b.stats->companionData[0]->Name, "Bolt");  // the order stays in the records
}

TEST(TDM_Stats, TheWorldFreezesAndContinueIsPressableAfterThreeSecondsOfRealTime) {
    Match m;
    AddWallet();
    m.Frame();
    Board b = MakeBoard({Record("", 0)}, {Record("Viper", 1)}, 1);
    Show(b);
    m.Frame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Taken after the freeze, so any later change would mean the world moved on.
    const double frozenAt = engine::Time::time();
    // The waits reach about 2.9 s and 3.1 s of real time, on either side of the 3 s delay. Game
    // time stands still, so a delay measured in it would never end.
    m.Run(2.9f);
    EXPECT_FALSE(b.continueBtn->interactable());
    m.Run(0.2f);
    EXPECT_TRUE(b.continueBtn->interactable());
    EXPECT_EQ(engine::Time::time(), frozenAt);
}

TEST(TDM_Stats, TheBoardIsFilledAndPaidOnce) {
    Match m;
    AddWallet();
    m.Frame();
    Board b = MakeBoard({Record("", 0), Record("Ace", 2)}, {Record("Viper", 1)}, 2);
    Show(b);
    m.Frame();
    const int coins = engine::PlayerPrefs::GetInt("TotalCoins");
    const std::string reward = b.reward->text();
    // Tries both ways to fill the board again, showing it a second time and calling FillBoard
    // directly. Neither may pay out again or draw a new reward.
    b.stats->gameObject().SetActive(false);
    Show(b);
    b.stats->FillBoard();
    m.Frame();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TotalCoins"), coins);
    EXPECT_EQ(b.reward->text(), reward);
    EXPECT_EQ(m.Events("tdm_board").size(), 1u);
}

// The two with 4 kills come first as b, d, then the two with 1 as a, c, then e with 0. A sort that
// swapped equal entries could give "dbace" instead.
TEST(TDM_Stats, SortIsStableAndHighestFirst) {
    Match m;
    std::vector<engine::Handle<SoldierStats>> records;
    for (const auto& [name, kills] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 4}, {"c", 1}, {"d", 4}, {"e", 0}})
        records.emplace_back(Record(name, kills));
    TDM_Stats::SortByKills(records);
    std::string order;
    for (const auto& r : records) order += r->Name;
    EXPECT_EQ(order, "bdace");
}
