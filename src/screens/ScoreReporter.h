#pragma once
#include <optional>
#include <string>

#include "base/GameState.h"
#include "base/Singleton.h"
#include "engine/scene/Component.h"

namespace beadline {

namespace services {
class MobileServices;
}

// Sends the score of every finished run to one leaderboard, and at each sign-in reconciles the
// leaderboard's best with the local high score in whichever direction is behind. Long-lived.
class ScoreReporter : public SingleInstance<ScoreReporter> {
  public:
    bool disable = false;
    std::string leaderboardName = "Score";

    void ReportScore(int score, const std::string& ldbName);

    void OnEnable() override;
    void OnDisable() override;

  private:
    services::MobileServices* Services() const;
    void OnGameStateChanged(GameState newState, GameState oldState);
    void OnUserSignedIn();

    // The layer whose sign-in event this component is on (so that it leaves the same one).
    services::MobileServices* subscribedTo_ = nullptr;
};

}  // namespace beadline
