/*
 * Counts a run's points and updates the stored best as soon as the run passes it.
 */
#include "state/ScoreManager.h"

#include "base/Singleton.h"
#include "engine/math/Mathf.h"
#include "engine/scene/World.h"

namespace beadline {

void ScoreManager::Start() {
    Reset();
}

void ScoreManager::Reset() {
    score_ = 0;
    highScore_ = world().prefs().GetInt(HIGHSCORE, 0);
    hasNewHighScore_ = false;
}

void ScoreManager::AddScore(int amount) {
    score_ = engine::Mathf::ClampToInt32(static_cast<int64_t>(score_) + amount);
    // Raised before the best is updated, so listeners still see the old high score here.
    ScoreUpdated.Raise(score_);
    // Strict: with a best of 10, going from 8 to 10 sets no record, going to 13 does.
    if (score_ > highScore_) {
        UpdateHighScore(score_);
        hasNewHighScore_ = true;
    } else {
        hasNewHighScore_ = false;
    }
}

void ScoreManager::UpdateHighScore(int newHighScore) {
    if (highScore_ >= newHighScore) return;
    highScore_ = newHighScore;
    world().prefs().SetInt(HIGHSCORE, highScore_);
    HighscoreUpdated.Raise(highScore_);
}

}  // namespace beadline
