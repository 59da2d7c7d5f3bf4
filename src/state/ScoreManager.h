#pragma once
#include <string>

#include "base/Singleton.h"
#include "engine/event/Event.h"
#include "engine/scene/Component.h"

namespace beadline {

// Score of the current run and the best score ever (persisted). Long-lived: the first
// instance survives scene loads; copies brought by a reloaded scene remove themselves.
class ScoreManager : public SingleInstance<ScoreManager> {
  public:
    static inline const std::string HIGHSCORE = "HIGHSCORE";
    static inline engine::Event<int> ScoreUpdated;
    static inline engine::Event<int> HighscoreUpdated;

    int Score() const { return score_; }
    int HighScore() const { return highScore_; }
    bool HasNewHighScore() const { return hasNewHighScore_; }

    void Reset();
    // Adds points; the sum saturates at the 32-bit limits instead of overflowing.
    void AddScore(int amount);
    void UpdateHighScore(int newHighScore);

    void Start() override;

  private:
    int score_ = 0;
    int highScore_ = 0;
    bool hasNewHighScore_ = false;
};

}  // namespace beadline
