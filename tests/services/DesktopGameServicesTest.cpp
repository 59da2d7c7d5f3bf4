// The desktop's local game services and rating prompt: what is kept in services.sqlite
// survives a restart, refusals are refused, and the prompt's three-day limit holds across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "ServicesTestSupport.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline::services;
namespace fs = std::filesystem;

namespace {

// Opens one desktop backend after another on the same temporary folder, which stands for
// restarting the game, and checks what was kept. Requests are followed by Pump(), after which the
// tests look at the answers. Time comes from a fixed UTC clock in microseconds that a test sets
// before it opens a backend, and log captures show how refusals and damaged files were reported.
constexpr int64_t kDay = int64_t(86400) * 1000000;
// 2024-03-01 12:00:00 UTC.
constexpr int64_t kStart = int64_t(1709294400) * 1000000;

class ServicesDesktopGameServices : public ::testing::Test {
  protected:
    void SetUp() override {
        servicestest::UseDummySdlDrivers();
        world.app().SetFixedUtc(kStart);
        settings.dataFolder = dir.str();
        // Achievement screens list these first and in this order, so tests can address them by
        // index; names unlocked outside the list follow.
        settings.achievements = {"Score100", "Score500"};
        settings.ratingLink = "market://details?id=com.example.beadline";
    }
    // A new run of the game: a fresh backend on the same data folder.
    std::unique_ptr<DesktopServices> Open() {
        // A change to settings has to be made before this call, since the backend gets them at
        // construction.
        auto s = std::make_unique<DesktopServices>(world, settings);
        s->Initialize();
        s->Pump();
        return s;
    }
    // Returns nothing when the board has no score. The separate flag tells that case from a
    // request that was not answered at all. The callback writes to locals by reference, so it has
    // to run inside the Pump() here, before the function returns.
    std::optional<ScoreRecord> Load(DesktopServices& s, const std::string& board) {
        std::optional<ScoreRecord> out;
        bool answered = false;
        s.LoadLocalUserScore(board, [&](std::string, std::optional<ScoreRecord> r) {
            answered = true;
            out = r;
        });
        s.Pump();
        EXPECT_TRUE(answered);
        return out;
    }
    // Declared before the world and settings, so the folder is removed last.
    servicestest::TempDir dir;
    engine::World world;
    DesktopSettings settings;
};

}  // namespace

TEST_F(ServicesDesktopGameServices, LocalPlayerIsSignedInAtStartUp) {
    DesktopServices s(world, settings);
    int signedIn = 0;
    s.UserSignedIn.Add(nullptr, {}, [&] { ++signedIn; });
    // Construction alone does not sign the player in; that takes Initialize().
    EXPECT_FALSE(s.IsGameServicesInitialized());
    s.Initialize();
    s.Pump();
    EXPECT_EQ(signedIn, 1);
    EXPECT_TRUE(s.IsGameServicesInitialized());
    // Asking again is no second sign-in.
    s.InitializeGameServices();
    s.Pump();
    EXPECT_EQ(signedIn, 1);
}

TEST_F(ServicesDesktopGameServices, ScoresAndAchievementsSurviveARestart) {
    {
        // The inner block ends this run and closes its database before the second backend opens
        // the same file.
        auto s = Open();
        s->ReportScore(120, "Score");
        // A lower score must not replace the best, yet it is kept as a row of its own: the board
        // later shows 120 and 80.
        s->ReportScore(80, "Score");
        s->UnlockAchievement("Score100");
        // A repeated unlock must not add a second entry; the screen later holds three names in
        // all.
        s->UnlockAchievement("Score100");
        // Not among the configured names, but accepted and stored.
        s->UnlockAchievement("Unlisted");
        s->Pump();
        EXPECT_EQ(Load(*s, "Score")->value, 120);
    }
    auto s = Open();
    std::optional<ScoreRecord> best = Load(*s, "Score");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->value, 120);
    EXPECT_EQ(best->rank, 1);
    EXPECT_EQ(best->player, "Player");

    s->ShowLeaderboardUI();
    GameServicesScreen board = s->gameServicesScreen();
    EXPECT_EQ(board.showing, GameServicesScreenKind::Leaderboard);
    EXPECT_EQ(board.leaderboard, "Score");
    ASSERT_EQ(board.scores.size(), 2u);
    EXPECT_EQ(board.scores[0].score, 120);
    EXPECT_EQ(board.scores[0].rank, 1);
    EXPECT_EQ(board.scores[1].score, 80);
    // A run reported while the screen is open shows on it.
    s->ReportScore(100, "Score");
    // 100 falls between 120 and 80, so it takes index 1, and the open screen shows it without
    // being opened again.
    EXPECT_EQ(s->gameServicesScreen().scores[1].score, 100);

    s->ShowAchievementsUI();
    GameServicesScreen achievements = s->gameServicesScreen();
    EXPECT_EQ(achievements.showing, GameServicesScreenKind::Achievements);
    // The two configured names plus "Unlisted", which comes last.
    ASSERT_EQ(achievements.achievements.size(), 3u);
    EXPECT_EQ(achievements.achievements[0].name, "Score100");
    EXPECT_TRUE(achievements.achievements[0].unlocked);
    EXPECT_EQ(achievements.achievements[1].name, "Score500");
    EXPECT_FALSE(achievements.achievements[1].unlocked);
    EXPECT_EQ(achievements.achievements[2].name, "Unlisted");
    EXPECT_TRUE(achievements.achievements[2].unlocked);
    s->CloseGameServicesScreen();
    EXPECT_EQ(s->gameServicesScreen().showing, GameServicesScreenKind::None);
    EXPECT_TRUE(fs::exists(dir.path / "services.sqlite"));
}

TEST_F(ServicesDesktopGameServices, ReportsThePlatformCannotTakeAreRefused) {
    engine::LogCapture log;
    DesktopServices s(world, settings);
    // Not signed in yet.
    s.ReportScore(50, "Score");
    s.UnlockAchievement("Score100");
    s.ShowLeaderboardUI();
    EXPECT_EQ(s.gameServicesScreen().showing, GameServicesScreenKind::None);
    s.Initialize();
    s.Pump();
    // A leaderboard the platform does not know.
    s.ReportScore(60, "Scores");
    s.Pump();
    // "Scores" differs from the known board by one letter and must be neither stored under its own
    // name nor matched to "Score".
    EXPECT_FALSE(Load(s, "Score"));
    EXPECT_FALSE(Load(s, "Scores"));
    s.ShowAchievementsUI();
    EXPECT_FALSE(s.gameServicesScreen().achievements[0].unlocked);
    EXPECT_TRUE(log.Contains("not signed in"));
    EXPECT_TRUE(log.Contains("unknown leaderboard"));
}

TEST_F(ServicesDesktopGameServices, NamesFromTheGameNeverBecomeSql) {
    // Pasted into a statement, the first name would end it and drop the table, and the second
    // would turn a condition true. Both have to come back as plain text after a restart.
    const std::string board = "Score'); DROP TABLE scores; --";
    const std::string achievement = "x' OR '1'='1";
    // Without this entry the score would be refused as sent to an unknown leaderboard and would
    // not reach the database.
    settings.leaderboards = {board};
    {
        auto s = Open();
        s->ReportScore(7, board);
        s->UnlockAchievement(achievement);
        s->Pump();
    }
    auto s = Open();
    ASSERT_TRUE(Load(*s, board));
    EXPECT_EQ(Load(*s, board)->value, 7);
    s->ShowAchievementsUI();
    ASSERT_EQ(s->gameServicesScreen().achievements.size(), 3u);
    EXPECT_EQ(s->gameServicesScreen().achievements[2].name, achievement);
}

TEST_F(ServicesDesktopGameServices, RatingPromptAtMostOnceEveryThreeDaysAcrossRestarts) {
    int prompts = 0;
    // Stands in for the dialog and returns the index of the pressed button. Index 0 is the one
    // that opens the rating link.
    settings.dialogPresenter = [&](const AlertRequest& r) {
        ++prompts;
        EXPECT_EQ(r.buttons.size(), 2u);
        return 0;  // "Rate now"
    };
    {
        auto s = Open();
        EXPECT_TRUE(s->CanRequestRating());
        s->RequestRating();
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(world.app().openedLinks().back(), settings.ratingLink);
        EXPECT_FALSE(s->CanRequestRating());
        // Asking anyway shows nothing.
        s->RequestRating();
        EXPECT_EQ(prompts, 1);
    }
    struct Case {
        int64_t after;
        bool allowed;
    };
    // One day is too soon, one second short of three days still is, and exactly three days is
    // enough, so the limit itself counts as allowed.
    for (const Case& c :
         {Case{kDay, false}, Case{3 * kDay - 1000000, false}, Case{3 * kDay, true}}) {
        SCOPED_TRACE(std::to_string(c.after / 1000000) + " s after the prompt");
        world.app().SetFixedUtc(kStart + c.after);
        auto s = Open();
        // Asking whether a prompt is allowed does not use it up; the prompt after the loop still
        // works.
        EXPECT_EQ(s->CanRequestRating(), c.allowed);
    }
    auto s = Open();
    // The clock still stands at three days from the last case, so this prompt is shown, and it
    // starts a new waiting time.
    s->RequestRating();
    EXPECT_EQ(prompts, 2);
    EXPECT_FALSE(s->CanRequestRating());
}

TEST_F(ServicesDesktopGameServices, RatingPromptWithoutADisplayAnswersNotNow) {
    engine::LogCapture log;
    auto s = Open();
    // No presenter is set here. The question and the answer given for the player go to the log as
    // a single line, and no link opens.
    s->RequestRating();
    s->Pump();
    EXPECT_TRUE(world.app().openedLinks().empty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Rate Beadline"));
    EXPECT_TRUE(log.Contains("Not now"));
    // The prompt counted even though nobody could answer it.
    EXPECT_FALSE(s->CanRequestRating());
}

TEST_F(ServicesDesktopGameServices, AnUnreadableDatabaseIsMovedAsideNotOverwritten) {
    {
        // Written before Open(), so the backend meets the file at start-up. The end of the block
        // closes the stream and puts the text on disk.
        std::ofstream bad(dir.path / "services.sqlite", std::ios::binary);
        bad << "this is not a database, but it is the player's file";
    }
    engine::LogCapture log;
    auto s = Open();
    // A new database file took the old one's place; the backend did not fall back to keeping data
    // in memory.
    EXPECT_TRUE(s->database().persistent());
    EXPECT_TRUE(log.Contains("moved it to"));
    int aside = 0;
    // The name is compared by its beginning, since what follows the prefix is not fixed here.
    // Exactly one such file may exist.
    for (const auto& e : fs::directory_iterator(dir.path))
        aside += e.path().filename().string().rfind("services.sqlite.corrupt-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(aside, 1);
    s->ReportScore(5, "Score");
    EXPECT_EQ(Load(*s, "Score")->value, 5);
}

TEST_F(ServicesDesktopGameServices, AnotherProgramsDatabaseIsSetAsideUntouched) {
    {
        // A preference store is a database of this game, but not a services database.
        auto prefs = engine::PrefsStore::Open((dir.path / "services.sqlite").string());
        // The value serves as a marker: reading 9 back from the moved file shows that its content
        // survived.
        prefs->SetInt("HIGHSCORE", 9);
    }
    engine::LogCapture log;
    auto s = Open();
    EXPECT_TRUE(s->database().persistent());
    // An ASSERT, because the path is opened below. The ".foreign-" mark tells a readable database
    // of another kind from a damaged one, which is marked ".corrupt-".
    ASSERT_NE(s->database().movedAside().find(".foreign-"), std::string::npos);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(engine::PrefsStore::Open(s->database().movedAside())->GetInt("HIGHSCORE"), 9);
    // The replacement has to work as a normal store straight away.
    s->ReportScore(5, "Score");
    EXPECT_EQ(Load(*s, "Score")->value, 5);
}
