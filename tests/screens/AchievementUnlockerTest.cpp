// Score achievements: every threshold the score reaches or passes is unlocked, once each.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "screens/AchievementUnlocker.h"
#include "state/ScoreManager.h"

using namespace beadline;

namespace {

// Fills the records before the first Step, so they are in place when the component starts. Two
// share the threshold 100 and the last has no name, which the tests below rely on.
struct Achievements : test::ServicesWorld {
    AchievementUnlocker* unlocker = nullptr;
    void SetUp() override {
        unlocker = Add<AchievementUnlocker>("achievements");
        unlocker->achievements = {{"first100", 100}, {"second100", 100}, {"s200", 200}, {"", 300}};
        w->Step();
    }
    // Reads the requests back from the scripted service's log in the order they were made,
    // skipping answer lines. The log accumulates until ClearLines.
    std::vector<std::string> Unlocked() const {
        std::vector<std::string> names;
        for (const auto& l : scripted->lines())
            if (!l.answer && l.call == "UnlockAchievement")
                names.push_back(l.fields["achievement"]);
        return names;
    }
};

TEST_F(Achievements, EveryThresholdReachedOrPassedUnlocksOnce) {
    struct Case {
        std::vector<int> scores;
        std::vector<std::string> unlocked;  // asked in this case, in order
    } cases[] = {
        {{0, -100, 99}, {}},
        {{100}, {"first100", "second100"}},  // two records at one threshold: both
        {{100, 150}, {}},                    // already asked: not again
        {{195, 205}, {"s200"}},              // jumping over a threshold still earns it
        {{300, 5000}, {}},                   // a record without a name is never asked
    };
    for (const Case& c : cases) {
        // Empties the log but not the unlocker's memory, so the cases depend on their order: 100
        // in the third case asks nothing because the second already asked for both.
        scripted->ClearLines();
        for (int s : c.scores)
            ScoreManager::ScoreUpdated.Raise(s);
        EXPECT_EQ(Unlocked(), c.unlocked) << ::testing::PrintToString(c.scores);
    }
    EXPECT_TRUE(unlocker->WasAsked("s200"));
}

TEST_F(Achievements, AComboThatJumpsPastSeveralThresholdsUnlocksThemAll) {
    // 13385 also passes 300, but that record has no name, so three requests remain.
    ScoreManager::ScoreUpdated.Raise(13385);
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"first100", "second100", "s200"}));
}

TEST(AchievementsAtStartUp, TheBestScoreAlreadyReachedCounts) {
    test::ScriptedWorld fresh;
    // The best score must be stored before the Step that starts the unlocker. No score event is
    // raised here: 13 alone reaches 10 but not 25.
    fresh.w->prefs().SetInt(ScoreManager::HIGHSCORE, 13);
    auto* u = fresh.Add<AchievementUnlocker>("achievements");
    u->achievements = {{"Score10", 10}, {"Score25", 25}};
    fresh.w->Step();
    int asked = 0;
    for (const auto& l : fresh.scripted->lines())
        if (!l.answer && l.call == "UnlockAchievement") {
            EXPECT_EQ(l.fields["achievement"], "Score10");
            ++asked;
        }
    EXPECT_EQ(asked, 1);
}

TEST(AchievementNames, ReadableNamesSpaceLettersFromDigits) {
    EXPECT_EQ(AchievementUnlocker::DisplayName("Score100"), "Score 100");
    EXPECT_EQ(AchievementUnlocker::DisplayName("Score"), "Score");
    EXPECT_EQ(AchievementUnlocker::DisplayName("100"), "100");
    // A space goes in where a digit follows a letter, not where a letter follows a digit, so
    // "2Score" stays joined.
    EXPECT_EQ(AchievementUnlocker::DisplayName("Level2Score50"), "Level 2Score 50");
}

TEST_F(Achievements, SwitchedOffOrEmptyUnlocksNothing) {
    unlocker->disable = true;
    ScoreManager::ScoreUpdated.Raise(100);
    unlocker->disable = false;
    // Cleared before the second raise, so that one meets an enabled unlocker with no records.
    unlocker->achievements.clear();
    ScoreManager::ScoreUpdated.Raise(100);
    EXPECT_TRUE(Unlocked().empty());
}

TEST_F(Achievements, TheScoreManagersOwnUpdatesDriveIt) {
    auto* score = Add<ScoreManager>("score");
    w->Step();
    score->AddScore(60);
    score->AddScore(40);   // exactly 100
    // The event carries the running total: an amount of 150 alone would not reach s200.
    score->AddScore(150);  // 250: past 200
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"first100", "second100", "s200"}));
}

}  // namespace
