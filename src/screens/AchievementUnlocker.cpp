#include "screens/AchievementUnlocker.h"

#include <cctype>

#include "base/Singleton.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"
#include "state/ScoreManager.h"

namespace beadline {

void AchievementUnlocker::OnEnable() {
    if (isCopy_) return;
    subscriptions_.Add(ScoreManager::ScoreUpdated, this, &AchievementUnlocker::OnScoreUpdated);
}

void AchievementUnlocker::OnDisable() {
    subscriptions_.Clear();
}

void AchievementUnlocker::Start() {
    if (isCopy_) return;
    // Read from the store: the score manager loads its best only when a run is set up.
    OnScoreUpdated(world().prefs().GetInt(ScoreManager::HIGHSCORE, 0));
}

void AchievementUnlocker::OnScoreUpdated(int score) {
    services::MobileServices* ms = services::ServicesSystem::Find(world());
    if (disable || !ms) return;
    for (const ScoreAchievement& a : achievements) {
        if (score < a.scoreToUnlock || a.achievementName.empty()) continue;
        // Asking again is harmless on the platforms, but it is a request per score change.
        if (!asked_.insert(a.achievementName).second) continue;
        ms->UnlockAchievement(a.achievementName);
    }
}

std::string AchievementUnlocker::DisplayName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (i > 0 && std::isdigit(c) && std::isalpha(static_cast<unsigned char>(name[i - 1])))
            out += ' ';
        out += name[i];
    }
    return out;
}

}  // namespace beadline
