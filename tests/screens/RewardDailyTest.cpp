// The daily reward: the stored moment in its packed form, when a reward is due, its size.
#include <gtest/gtest.h>

#include <set>

#include "../services/GameServicesFixture.h"
#include "engine/app/DateTime.h"
#include "screens/DailyRewardController.h"

using namespace beadline;
using engine::DateTime;
using engine::DateTimeKind;

namespace {

// 2024-01-01 12:00:00 UTC in .NET ticks.
constexpr int64_t kNoonUtcTicks = 638397072000000000;
constexpr int64_t kNoonUtcMicros = (kNoonUtcTicks - DateTime::kUnixEpochTicks) / 10;

struct DailyReward : test::ServicesWorld {
    DailyRewardController* daily = nullptr;
    void SetUp() override {
        w->app().SetFixedUtc(kNoonUtcMicros);
        daily = Add<DailyRewardController>("daily");
    }
    std::string Stored() { return w->prefs().GetString(DailyRewardController::NextRewardTimePPK); }
};

TEST_F(DailyReward, StoresALocalTimeAsItsUtcTicksWithTheLocalBitAndReadsItInAnyZone) {
    test::TimeZoneGuard berlin("CET-1");  // UTC+1 in January
    // Collecting at 13:00 Berlin time with a zero interval stores that very instant.
    daily->rewardIntervalHours = 0;
    daily->ResetNextRewardTime();
    // UTC ticks of 12:00 with bit 63 set: negative as a signed decimal.
    EXPECT_EQ(Stored(), std::to_string(int64_t(uint64_t(kNoonUtcTicks) | (uint64_t(1) << 63))));
    EXPECT_EQ(Stored(), "-8584974964854775808");
    EXPECT_EQ(daily->NextRewardTime().hour(), 13);
    EXPECT_EQ(daily->NextRewardTime().kind, DateTimeKind::Local);

    // The same text read in New York (UTC-5) is 07:00 there: the same instant.
    test::TimeZoneGuard::Set("EST5");
    EXPECT_EQ(daily->NextRewardTime().hour(), 7);
    EXPECT_EQ(daily->NextRewardTime().ToString(), "2024-01-01 07:00:00");
}

TEST_F(DailyReward, ChangingTheTimeZoneLeavesTheRemainingWaitUnchanged) {
    test::TimeZoneGuard zone("CET-1");
    daily->ResetNextRewardTime();
    int64_t wait = daily->TimeUntilReward().ticks;
    test::TimeZoneGuard::Set("EST5");
    EXPECT_EQ(daily->TimeUntilReward().ticks, wait);
    test::TimeZoneGuard::Set("JST-9");
    EXPECT_EQ(daily->TimeUntilReward().ticks, wait);
}

TEST_F(DailyReward, DueAtFirstLaunchThenAfterTheIntervalExactly) {
    EXPECT_TRUE(daily->CanRewardNow());
    EXPECT_EQ(daily->TimeUntilReward().ticks, 0);

    daily->ResetNextRewardTime();
    EXPECT_FALSE(daily->CanRewardNow());
    engine::TimeSpan wait = daily->TimeUntilReward();
    EXPECT_EQ(wait.ticks, int64_t(6) * 3600 * DateTime::kTicksPerSecond);
    EXPECT_EQ(wait.Hours(), 6);

    // One second before the moment, then at it (the clock moved forward), then past it.
    w->app().SetFixedUtc(kNoonUtcMicros + (int64_t(6) * 3600 - 1) * 1000000);
    EXPECT_FALSE(daily->CanRewardNow());
    EXPECT_EQ(daily->TimeUntilReward().Seconds(), 1);
    w->app().SetFixedUtc(kNoonUtcMicros + int64_t(6) * 3600 * 1000000);
    EXPECT_TRUE(daily->CanRewardNow());
    w->app().SetFixedUtc(kNoonUtcMicros + int64_t(7) * 3600 * 1000000);
    EXPECT_TRUE(daily->CanRewardNow());
    EXPECT_EQ(daily->TimeUntilReward().Hours(), -1);

    // Moving the clock back lengthens the wait.
    daily->ResetNextRewardTime();
    w->app().SetFixedUtc(kNoonUtcMicros);
    EXPECT_EQ(daily->TimeUntilReward().Hours(), 13);
}

TEST_F(DailyReward, FirstLaunchIsDueOnTheLiveClockToo) {
    // The system clock moves between any two readings: nothing stored must still read as due.
    w->app().SetFixedUtc(std::nullopt);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(daily->CanRewardNow()) << "reading " << i;
}

TEST_F(DailyReward, IntervalPartsAddUp) {
    daily->rewardIntervalHours = 1;
    daily->rewardIntervalMinutes = 30;
    daily->rewardIntervalSeconds = 15;
    daily->ResetNextRewardTime();
    EXPECT_EQ(daily->TimeUntilReward().TotalSeconds(), 5415.0);

    // An interval past the end of the calendar waits until its last day, without overflow.
    daily->rewardIntervalHours = 2147483647;
    daily->ResetNextRewardTime();
    EXPECT_FALSE(daily->CanRewardNow());
    EXPECT_EQ(daily->NextRewardTime().year(), 9999);
}

TEST_F(DailyReward, AStoredTextThatDoesNotParseCountsAsAbsent) {
    for (const char* text : {"", "   ", "soon", "12abc", "99999999999999999999", "1.5"}) {
        w->prefs().SetString(DailyRewardController::NextRewardTimePPK, text);
        EXPECT_TRUE(daily->CanRewardNow()) << '"' << text << '"';
        EXPECT_EQ(daily->TimeUntilReward().ticks, 0) << '"' << text << '"';
    }
}

TEST_F(DailyReward, RandomRewardCoversTheInclusiveRangeAndNothingElse) {
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i)
        seen.insert(daily->GetRandomReward());
    EXPECT_EQ(*seen.begin(), 20);
    EXPECT_EQ(*seen.rbegin(), 50);
    EXPECT_EQ(seen.size(), 31u);

    daily->minRewardValue = daily->maxRewardValue = 35;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(daily->GetRandomReward(), 35);

    daily->minRewardValue = 2147483646;
    daily->maxRewardValue = 2147483647;
    for (int i = 0; i < 50; ++i)
        EXPECT_GE(daily->GetRandomReward(), 2147483646);
}

TEST_F(DailyReward, ACopyFromAReloadedSceneRemovesItself) {
    auto* copy = Add<DailyRewardController>("daily copy");
    (void)copy;
    EXPECT_EQ(DailyRewardController::Instance(), daily);
    EXPECT_EQ(w->Find("daily copy"), nullptr);
}

}  // namespace
