// Score achievements: the exact score unlocks the first matching record, once per change.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "flow/ScoreManager.h"
#include "ui/AchievementUnlocker.h"

using namespace beadline;

namespace {

struct Achievements : test::ServicesWorld {
    AchievementUnlocker* unlocker = nullptr;
    void SetUp() override {
        unlocker = Add<AchievementUnlocker>("achievements");
        // Two records share the score 100 to show that list order decides, and the last one has a
        // score but no name.
        unlocker->achievements = {{"first100", 100}, {"second100", 100}, {"s200", 200}, {"", 300}};
        w->Step();
    }
    // Answers are skipped so that an unlock counts once, by its request. The names come back in
    // the order in which they were asked for.
    std::vector<std::string> Unlocked() const {
        std::vector<std::string> names;
        for (const auto& l : scripted->lines())
            if (!l.answer && l.call == "UnlockAchievement")
                names.push_back(l.fields["achievement"]);
        return names;
    }
};

TEST_F(Achievements, ExactScoresUnlockTheFirstMatchingRecordOnly) {
    struct Case {
        std::vector<int> scores;
        std::vector<std::string> unlocked;
    } cases[] = {
        {{100}, {"first100"}},
        {{95, 105, 195, 205}, {}},  // jumping over a threshold unlocks nothing
        {{200, 100, 200}, {"s200", "first100", "s200"}},  // asked again when reached again
        {{300}, {}},                                      // a record without a name
        {{0, -100}, {}},
    };
    for (const Case& c : cases) {
        // All cases share one world, so the lines of the previous case must go first.
        scripted->ClearLines();
        // Raising the static event directly feeds the unlocker exact values without a score
        // manager in the world.
        for (int s : c.scores)
            ScoreManager::ScoreUpdated.Raise(s);
        EXPECT_EQ(Unlocked(), c.unlocked) << ::testing::PrintToString(c.scores);
    }
}

TEST_F(Achievements, SwitchedOffOrEmptyUnlocksNothing) {
    unlocker->disable = true;
    ScoreManager::ScoreUpdated.Raise(100);
    // Switched on again before the list is emptied, so the second raise tests the empty list and
    // not the switch.
    unlocker->disable = false;
    unlocker->achievements.clear();
    ScoreManager::ScoreUpdated.Raise(100);
    EXPECT_TRUE(Unlocked().empty());
}

TEST_F(Achievements, TheScoreManagersOwnUpdatesDriveIt) {
    auto* score = Add<ScoreManager>("score");
    w->Step();
    score->AddScore(60);
    score->AddScore(40);   // exactly 100
    score->AddScore(150);  // 250: past 200
    // The running totals are 60, 100 and 250. Only 100 equals a record's score, and the second
    // record with 100 is never reached.
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"first100"}));
}

}  // namespace
