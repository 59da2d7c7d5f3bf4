#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace beadline {

// An achievement reached by scoring exactly `scoreToUnlock` points in a run.
struct ScoreAchievement {
    std::string achievementName;
    int scoreToUnlock = 0;
};

// Unlocks score achievements as the score changes: the first record naming exactly the new
// score, at most one per change. A score that jumps past a threshold unlocks nothing.
// Long-lived.
class AchievementUnlocker : public engine::Component {
  public:
    static AchievementUnlocker* Instance() { return instance_.get(); }

    bool disable = false;
    std::vector<ScoreAchievement> achievements;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void OnScoreUpdated(int score);

    static inline engine::Ref<AchievementUnlocker> instance_;
    bool isCopy_ = false;
};

}  // namespace beadline
