// Links, URL escaping, shuffling and stored date-times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../GameTestSupport.h"
#include "engine/math/Random.h"
#include "screens/AppInfo.h"
#include "screens/Utilities.h"

using namespace beadline;

namespace {

// Checks the helpers for escaping, shuffling, opening links and storing times, mostly by comparing
// results with literal text or ticks. The link and time tests build a world, because those helpers
// read its app and preferences. The time test also changes the TZ variable of the whole process
// and puts it back at its end.
TEST(UtilitiesTest, EscapeURLTurnsSpacesIntoPercent20AndNeverLeavesPlus) {
    EXPECT_EQ(Utilities::EscapeURL("My Game [1.0] Support"), "My%20Game%20%5B1.0%5D%20Support");
    EXPECT_EQ(Utilities::EscapeURL("a+b"), "a%2Bb");
    EXPECT_EQ(Utilities::EscapeURL(""), "");
    EXPECT_EQ(Utilities::EscapeURL("\xC3\xA9"), "%C3%A9");  // UTF-8 bytes
}

TEST(UtilitiesTest, ShuffleIsAPermutation) {
    engine::Random r(3);
    // Zero elements give an empty list, and one element leaves 0 as the only order.
    EXPECT_TRUE(Utilities::GenerateShuffleIndices(r, 0).empty());
    EXPECT_EQ(Utilities::GenerateShuffleIndices(r, 1), std::vector<int>{0});
    auto v = Utilities::GenerateShuffleIndices(r, 50);
    // After sorting, a list that holds each index once reads 0 to 49; a repeated or lost index
    // would shift a value.
    std::sort(v.begin(), v.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(v[static_cast<size_t>(i)], i);
}

TEST(UtilitiesTest, LinksCompletedOnceAndRateAppByPlatform) {
    test::GameWorld w;
    auto* info = w->CreateGameObject("app")->AddComponent<AppInfo>();
    w->Step();
    // A second frame would show a prefix added twice.
    w->Step();
    EXPECT_EQ(info->PLAYSTORE_LINK, "market://details?id=[YOUR_BUNDLE_ID]");
    EXPECT_EQ(info->FACEBOOK_LINK, "https://www.facebook.com/[YOUR_FACEBOOK_PAGE_ID]");
    w->app().SetPlatform(engine::Platform::Other);
    Utilities::RateApp(*w);
    EXPECT_TRUE(w->app().openedLinks().empty());
    w->app().SetPlatform(engine::Platform::Android);
    Utilities::RateApp(*w);
    ASSERT_EQ(w->app().openedLinks().size(), 1u);
    EXPECT_EQ(w->app().openedLinks()[0], info->PLAYSTORE_LINK);
    Utilities::ContactUs(*w);
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the last bracket is not compared.
    EXPECT_EQ(w->app().openedLinks()[1].rfind(
                  "mailto:[YOUR_SUPPORT_EMAIL]?subject=%5BYOUR_APP_NAME%5D%20%5B", 0),
              0u);
}

// The packed form stores the UTC instant; a reader in another zone sees the same instant
// in its own local time.
TEST(UtilitiesTest, StoredTimeRoundTripsToTheTickAcrossTimeZones) {
    test::GameWorld w;
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "Europe/Helsinki", 1);
    // Makes the C library reread TZ; the conversions below depend on it.
    tzset();
    engine::DateTime local;
    ASSERT_TRUE(
        engine::DateTime::FromCivil(2026, 7, 1, 12, 30, 15, engine::DateTimeKind::Local, local));
    local.ticks += 1234567;  // sub-second ticks survive
    Utilities::StoreTime(w->prefs(), "T", local);
    std::string text = w->prefs().GetString("T");
    EXPECT_EQ(text[0], '-');  // bit 63 set: negative decimal text
    engine::DateTime utc = local.ToUniversalTime();
    // Bit 63 is the sign bit, so the unsigned pattern has to be cast to a signed value before it
    // can equal what stoll reads.
    EXPECT_EQ(std::stoll(text),
              static_cast<int64_t>(static_cast<uint64_t>(utc.ticks) | (1ull << 63)));
    EXPECT_EQ(Utilities::GetTime(w->prefs(), "T", {}).ticks, local.ticks);

    setenv("TZ", "UTC", 1);
    tzset();
    engine::DateTime read = Utilities::GetTime(w->prefs(), "T", {});
    EXPECT_EQ(read.ticks, utc.ticks);  // 09:30:15 in UTC (Helsinki is UTC+3 in July)
    EXPECT_EQ(read.hour(), 9);

    engine::DateTime def{42, engine::DateTimeKind::Local};
    EXPECT_EQ(Utilities::GetTime(w->prefs(), "absent", def).ticks, 42);
    w->prefs().SetString("bad", "12ab");
    // std::stoll alone would accept "12ab" as 12. The whole text must be a number, or the default
    // is returned.
    EXPECT_EQ(Utilities::GetTime(w->prefs(), "bad", def).ticks, 42);

    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
