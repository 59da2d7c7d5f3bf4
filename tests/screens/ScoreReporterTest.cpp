// Leaderboard reporting: every finished run, and the reconciliation at sign-in in both
// directions.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "screens/ScoreReporter.h"
#include "state/ScoreManager.h"

using namespace beadline;

namespace {

// Build takes the place of SetUp because each test chooses its own stored best, and that value has
// to be in the preferences before the ScoreManager is created.
struct Leaderboard : test::ServicesWorld {
    ScoreManager* score = nullptr;
    ScoreReporter* reporter = nullptr;
    void Build(int storedHighScore) {
        w->prefs().SetInt(ScoreManager::HIGHSCORE, storedHighScore);
        score = Add<ScoreManager>("score");
        reporter = Add<ScoreReporter>("reporter");
        w->Step();
    }
};

// With 500 stored, neither 120 nor 40 is a new best, so a reporter that sent only records would
// send nothing here.
TEST_F(Leaderboard, EveryFinishedRunIsReportedNotOnlyBests) {
    Build(500);
    for (int points : {120, 40}) {
        // Without this reset the second run would finish with 120 + 40 = 160 and not with 40.
        score->Reset();
        score->AddScore(points);
        PlayOneRun();
        const auto* report = scripted->LastRequest("ReportScore");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->fields["score"], points);
        EXPECT_EQ(report->fields["leaderboard"], "Score");
    }
    EXPECT_EQ(scripted->CountRequests("ReportScore"), 2);

    // The switch is read at run time: a third run leaves the total at the 2 requests already made.
    reporter->disable = true;
    PlayOneRun();
    EXPECT_EQ(scripted->CountRequests("ReportScore"), 2);
}

// Each case needs its own preferences, records and request count, so this test builds a new world
// per case and does not use the fixture.
TEST(LeaderboardSignIn, ReconcilesTheBestScoreBothWays) {
    // An empty remote means the leaderboard holds no record; an empty reported means no
    // ReportScore request may be made at all.
    struct Case {
        int local;
        std::optional<int64_t> remote;
        int localAfter;
        std::optional<int64_t> reported;
    } cases[] = {
        {80, 120, 120, std::nullopt},  // the leaderboard is ahead: it becomes the local best
        {200, 120, 200, 200},          // the local best is ahead: it is reported
        {150, 150, 150, std::nullopt},
        {90, std::nullopt, 90, std::nullopt},              // no record: nothing changes
        {10, int64_t(1) << 40, 2147483647, std::nullopt},  // beyond 32 bits: clamped, not wrapped
    };
    for (const Case& c : cases) {
        test::ScriptedWorld fresh;
        // Automatic sign-in is off so that SignIn below happens after both components exist.
        fresh.scripted->autoInitGameServices = false;
        if (c.remote) fresh.scripted->scoreRecords["Score"] = {"Score", "me", *c.remote, 1};
        fresh.w->prefs().SetInt(ScoreManager::HIGHSCORE, c.local);
        auto* sm = fresh.Add<ScoreManager>("score");
        fresh.Add<ScoreReporter>("reporter");
        fresh.w->Step();
        fresh.scripted->SignIn();
        fresh.w->Step();  // the sign-in arrives and the score is asked for
        fresh.w->Step();  // the score arrives
        EXPECT_EQ(fresh.scripted->CountRequests("LoadLocalUserScore"), 1);
        // For the last case the low 32 bits of 2^40 are all zero, so a plain cut to int would give
        // 0 and leave the best at 10; clamping gives 2147483647.
        EXPECT_EQ(sm->HighScore(), c.localAfter) << c.local;
        // The new best must also reach the preferences, or it would be lost at the next launch.
        EXPECT_EQ(fresh.w->prefs().GetInt(ScoreManager::HIGHSCORE), c.localAfter) << c.local;
        const auto* report = fresh.scripted->LastRequest("ReportScore");
        if (c.reported) {
            ASSERT_NE(report, nullptr) << c.local;
            EXPECT_EQ(report->fields["score"], *c.reported);
        } else {
            EXPECT_EQ(report, nullptr) << c.local;
        }
    }
}

// The remote 900 is above the local 100, so any reconciliation would show up as a changed best.
TEST_F(Leaderboard, SwitchedOffItNeitherAsksNorReconciles) {
    scripted->autoInitGameServices = false;
    scripted->scoreRecords["Score"] = {"Score", "me", 900, 1};
    Build(100);
    reporter->disable = true;
    scripted->SignIn();
    w->Step();
    w->Step();
    EXPECT_EQ(scripted->CountRequests("LoadLocalUserScore"), 0);
    EXPECT_EQ(score->HighScore(), 100);
}

}  // namespace
