#pragma once
#include <string>

#include "base/GameState.h"
#include "base/Subscriptions.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/ui/Text.h"

namespace beadline::screens {

struct Build;

// The panel a won level ends on: the run's score, the coins it earned and the level that comes
// next, with a button to play that level (when it is unlocked, or to buy and play it when the
// coins cover its price) and one to play this one again.
// It opens when the game-over screen would, and covers it.
class LevelCompleteScreen : public engine::Component {
  public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::Text> nextText;
    engine::Ref<engine::GameObject> nextButton;
    engine::Ref<engine::Text> nextButtonText;

    // Seconds after the end of the run, as the game-over screen waits.
    double showDelay = 1.0;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void Show();
    void PlayNext();
    void PlayAgain();

    // The level after the current one, or -1 on the last.
    static int NextLevelIndex();

  private:
    void OnGameStateChanged(GameState newState, GameState oldState);
    int coinsAtStart_ = 0;
    Subscriptions subscriptions_;
};

// Builds the panel under the canvas (hidden until a level is won).
LevelCompleteScreen* BuildLevelComplete(Build& b);

}  // namespace beadline::screens
