#pragma once
#include <set>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "base/Subscriptions.h"
#include "engine/scene/Component.h"

namespace beadline {

// An achievement reached by scoring at least `scoreToUnlock` points in a run.
struct ScoreAchievement {
    std::string achievementName;
    int scoreToUnlock = 0;
};

// Unlocks score achievements as the score changes: every record whose threshold the score
// has reached or passed, so a combo that jumps over a threshold still earns it. Each name is
// asked of the platform once while the game runs; the best score already reached counts at
// start-up, so a player whose best passed a threshold before is not left without it.
// Long-lived.
class AchievementUnlocker : public SingleInstance<AchievementUnlocker> {
  public:
    bool disable = false;
    std::vector<ScoreAchievement> achievements;

    // "Score100" reads as "Score 100": a space where letters meet digits.
    static std::string DisplayName(const std::string& achievementName);
    bool WasAsked(const std::string& achievementName) const {
        return asked_.count(achievementName) > 0;
    }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnScoreUpdated(int score);

    std::set<std::string> asked_;
    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
