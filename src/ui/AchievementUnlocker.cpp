/*
 * Connects the static score event to the world's mobile services, with only the kept instance
 * subscribing, and only while enabled.
 */
#include "ui/AchievementUnlocker.h"

#include "core/Singleton.h"
#include "engine/scene/World.h"
#include "flow/ScoreManager.h"
#include "services/ServicesSystem.h"

namespace beadline {

void AchievementUnlocker::Awake() {
    isCopy_ = !KeepFirstInstance(this, instance_);
}

void AchievementUnlocker::OnDestroy() {
    ReleaseInstance(this, instance_);
}

void AchievementUnlocker::OnEnable() {
    // Needs Awake to have run first; a subscribed copy would handle the same score again.
    if (isCopy_) return;
    ScoreManager::ScoreUpdated.Subscribe(this, &AchievementUnlocker::OnScoreUpdated);
}

void AchievementUnlocker::OnDisable() {
    ScoreManager::ScoreUpdated.Unsubscribe(this, &AchievementUnlocker::OnScoreUpdated);
}

void AchievementUnlocker::OnScoreUpdated(int score) {
    if (disable) return;
    for (const ScoreAchievement& a : achievements) {
        if (a.scoreToUnlock != score) continue;
        if (!a.achievementName.empty())
            if (services::MobileServices* ms = services::ServicesSystem::Find(world()))
                ms->UnlockAchievement(a.achievementName);
        // Stops at the first match even if its name is empty or no services exist, so later
        // records are not tried.
        return;
    }
}

}  // namespace beadline
