// When the game asks for a rating: the game rule and the time rule with their defaults, the
// platform's veto, and the stored keys.
#include <gtest/gtest.h>

#include <vector>

#include "../services/GameServicesFixture.h"
#include "screens/RatingRequester.h"
#include "screens/Utilities.h"

using namespace beadline;

namespace {

constexpr int64_t kDayMicros = int64_t(86400) * 1000000;
constexpr int64_t kStartMicros = int64_t(1735689600) * 1000000;  // 2025-01-01 00:00 UTC

struct Rating : test::ServicesWorld {
    RatingRequester* rating = nullptr;
    void SetUp() override {
        w->app().SetFixedUtc(kStartMicros);
        rating = Add<RatingRequester>("rating");
        w->Step();
    }
    int Requests() const { return scripted->CountRequests("RequestRating"); }
    // One run, then the 3 seconds the request waits.
    void Run() {
        PlayOneRun();
        w.RunSeconds(3.1);
    }
    void SetDay(int day) { w->app().SetFixedUtc(kStartMicros + day * kDayMicros); }
};

TEST_F(Rating, GameRuleAsksAtTheSecondGameThenEveryTenth) {
    std::vector<int> askedAt;
    for (int game = 1; game <= 25; ++game) {
        int before = Requests();
        PlayOneRun();
        EXPECT_EQ(rating->GetGamesPlayed(), game);
        w.RunSeconds(2.9);
        EXPECT_EQ(Requests(), before);  // never before 3 seconds
        w.RunSeconds(0.2);
        if (Requests() > before) askedAt.push_back(game);
    }
    EXPECT_EQ(askedAt, (std::vector<int>{2, 12, 22}));
    EXPECT_EQ(w->prefs().GetInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK), 22);
}

TEST_F(Rating, AGameStartedDuringTheWaitIsCountedInTheRecord) {
    Run();
    PlayOneRun();  // game 2 ends: the request is 3 seconds away
    RaiseState(GameState::Playing, GameState::GameOver);  // game 3 starts at once
    w.RunSeconds(3.1);
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(w->prefs().GetInt(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK), 3);
}

TEST_F(Rating, ThePlatformsRefusalMeansNoRequestAndNoRecord) {
    scripted->canRequestRating = false;
    for (int i = 0; i < 5; ++i)
        Run();
    EXPECT_EQ(Requests(), 0);
    EXPECT_FALSE(w->prefs().HasKey(RatingRequester::LAST_REQUEST_GAMES_PLAYED_PPK));
    scripted->canRequestRating = true;
    Run();
    EXPECT_EQ(Requests(), 1);
}

TEST_F(Rating, TimeRuleWaitsWholeDaysAfterInstallAndBetweenRequests) {
    rating->requestMode = RequestMode::TimeBased;
    struct Step {
        int day;
        int hour;
        bool asks;
    } steps[] = {
        {0, 1, false},
        {13, 23, false},  // 13 days 23 hours are 13 whole days
        {14, 0, true},
        {14, 1, false},  // the last request was just now
        // The request came 3 seconds after its run: 28 days 00:00 is 13 whole days later.
        {28, 0, false},
        {28, 1, true},
        {41, 0, false},
        {42, 2, true},
    };
    int expected = 0;
    for (const Step& s : steps) {
        w->app().SetFixedUtc(kStartMicros + s.day * kDayMicros + int64_t(s.hour) * 3600000000);
        Run();
        expected += s.asks ? 1 : 0;
        EXPECT_EQ(Requests(), expected) << "day " << s.day << " hour " << s.hour;
    }
    engine::DateTime last = Utilities::GetTime(w->prefs(), RatingRequester::LAST_REQUEST_TIME_PPK,
                                               RatingRequester::Epoch());
    EXPECT_LT((w->app().Now() - last).TotalSeconds(), 1.0);
    EXPECT_EQ((last - rating->GetInstallTime()).Days(), 42);
}

TEST_F(Rating, InstallMomentIsWrittenOnceAndTheDefaultsHold) {
    engine::DateTime installed = rating->GetInstallTime();
    EXPECT_EQ(installed, w->app().Now());
    std::string stored = w->prefs().GetString(RatingRequester::INSTALL_TIMESTAMP_PPK);
    SetDay(30);
    rating->Start();  // a later start keeps the first moment
    EXPECT_EQ(w->prefs().GetString(RatingRequester::INSTALL_TIMESTAMP_PPK), stored);
    // Unreadable text counts as absent, so the next start writes the moment anew.
    w->prefs().SetString(RatingRequester::INSTALL_TIMESTAMP_PPK, "garbage");
    rating->Start();
    EXPECT_EQ(rating->GetInstallTime(), w->app().Now());

    RatingRequester defaults;
    EXPECT_EQ(defaults.requestMode, RequestMode::GameBased);
    EXPECT_EQ(defaults.gamesPlayedAfterInstall, 2);
    EXPECT_EQ(defaults.gamesPlayedBetweenRequests, 10);
    EXPECT_EQ(defaults.daysAfterInstall, 14);
    EXPECT_EQ(defaults.daysBetweenRequests, 14);
}

}  // namespace
