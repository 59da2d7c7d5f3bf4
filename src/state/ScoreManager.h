#pragma once
#include <string>

#include "engine/event/Event.h"
#include "engine/scene/Component.h"

namespace beadline {

// Score of the current run and the best score ever (persisted). Long-lived: the first
// instance survives scene loads; copies brought by a reloaded scene remove themselves.
class ScoreManager : public engine::Component {
  public:
    static inline const std::string HIGHSCORE = "HIGHSCORE";
    static inline engine::Event<int> ScoreUpdated;
    static inline engine::Event<int> HighscoreUpdated;

    static ScoreManager* Instance() { return instance_.get(); }

    int Score() const { return score_; }
    int HighScore() const { return highScore_; }
    bool HasNewHighScore() const { return hasNewHighScore_; }

    void Reset();
    // Adds points; the sum saturates at the 32-bit limits instead of overflowing.
    void AddScore(int amount);
    void UpdateHighScore(int newHighScore);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static inline engine::Ref<ScoreManager> instance_;
    int score_ = 0;
    int highScore_ = 0;
    bool hasNewHighScore_ = false;
};

}  // namespace beadline
