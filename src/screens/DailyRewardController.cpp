#include "screens/DailyRewardController.h"

#include <algorithm>
#include <cstdint>

#include "base/Singleton.h"
#include "base/Trace.h"
#include "engine/math/Random.h"
#include "engine/scene/World.h"
#include "screens/Utilities.h"

namespace beadline {

namespace {
// One reader for every stored moment: a text that does not parse counts as absent (due now).
engine::DateTime StoredOr(engine::PrefsStore& prefs, const std::string& key, engine::DateTime now) {
    return Utilities::GetTime(prefs, key, now);
}
}  // namespace

engine::DateTime DailyRewardController::NextRewardTime() const {
    return StoredOr(world().prefs(), NextRewardTimePPK, world().app().Now());
}

engine::TimeSpan DailyRewardController::TimeUntilReward() const {
    // One reading of the clock for both sides: with two, an absent time (due now) would come
    // out a few ticks in the future and the reward would not be offered.
    engine::DateTime now = world().app().Now();
    return StoredOr(world().prefs(), NextRewardTimePPK, now) - now;
}

bool DailyRewardController::CanRewardNow() const {
    return TimeUntilReward().ticks <= 0;
}

int DailyRewardController::GetRandomReward() {
    // Swapped bounds from the data still give a value between them rather than always the
    // lower one; the inclusive top is widened in 64 bits so that INT32_MAX cannot overflow.
    int lo = std::min(minRewardValue, maxRewardValue);
    int hi = std::max(minRewardValue, maxRewardValue);
    int64_t span = int64_t(hi) - lo + 1;
    // A cosmetic draw: collecting a reward on the start screen must not change the next run.
    engine::Random& random = world().cosmeticRandom();
    int64_t offset = static_cast<int64_t>(random.NextU64() % static_cast<uint64_t>(span));
    return static_cast<int>(lo + offset);
}

void DailyRewardController::ResetNextRewardTime() {
    int64_t seconds = int64_t(rewardIntervalHours) * 3600 + int64_t(rewardIntervalMinutes) * 60 +
                      int64_t(rewardIntervalSeconds);
    engine::DateTime now = world().app().Now();
    // An interval from the data that reaches past the calendar (hours near the 32-bit limit)
    // ends at its last day instead of overflowing the tick count.
    constexpr int64_t kMaxSeconds = engine::DateTime::kMaxTicks / engine::DateTime::kTicksPerSecond;
    seconds = std::clamp(seconds, -kMaxSeconds, kMaxSeconds);
    int64_t ticks = std::clamp(now.ticks + seconds * engine::DateTime::kTicksPerSecond, int64_t(0),
                               engine::DateTime::kMaxTicks);
    engine::DateTime next{ticks, now.kind};
    StoreNextRewardTime(next);
    // The wait only: the moment itself is wall-clock time, which would make two runs of one
    // seed trace differently.
    Trace::Emit(world(), "DailyRewardReset", {{"seconds", seconds}});
}

void DailyRewardController::StoreNextRewardTime(engine::DateTime time) {
    Utilities::StoreTime(world().prefs(), NextRewardTimePPK, time);
}

}  // namespace beadline
