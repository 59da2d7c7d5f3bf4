#pragma once
#include <string>

#include "base/Singleton.h"
#include "engine/app/DateTime.h"
#include "engine/scene/Component.h"

namespace beadline {

// The free coin reward that comes back every few hours. It keeps one stored moment, when the
// next reward is due, and answers whether it is due now, how long is left and how large a
// reward is. Long-lived (the first instance serves until the application ends).
class DailyRewardController : public SingleInstance<DailyRewardController> {
  public:
    static inline const std::string NextRewardTimePPK = "TARVO_NEXT_DAILY_REWARD_TIME";

    bool disable = false;
    int rewardIntervalHours = 6;
    int rewardIntervalMinutes = 0;
    int rewardIntervalSeconds = 0;
    int minRewardValue = 20;
    int maxRewardValue = 50;

    // The stored moment in local time; the present moment while nothing (or nothing readable)
    // is stored, so a first launch is due at once.
    engine::DateTime NextRewardTime() const;
    // Negative once the moment has passed.
    engine::TimeSpan TimeUntilReward() const;
    bool CanRewardNow() const;
    // Uniform from minRewardValue to maxRewardValue, both included.
    int GetRandomReward();
    // The next reward is due one waiting period from now.
    void ResetNextRewardTime();
    void StoreNextRewardTime(engine::DateTime time);
};

}  // namespace beadline
