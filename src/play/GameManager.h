#pragma once
#include <string>

#include "base/GameState.h"
#include "base/Singleton.h"
#include "base/Subscriptions.h"
#include "engine/event/Event.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace beadline {

class PlayerController;
class Level;

// The game manager's tuning values that chain behaviour reads, with their defaults: the one
// place these defaults are written. The game manager's fields start from them, and the balls
// fall back on them when no game manager is around.
struct ChainTuning {
    float moveBallSpeed = 1.0f;
    float shootBallSpeed = 0.1f;
    float speedUp = 1.0f;
    float moveBackSpeed = 30.0f;
    float bombBallExplosionRadius = 2.5f;
    int createBombBallAtComboScore = 0;
    CoinEarned monetizationOptions = CoinEarned::OnceCombo;
    int earnCoinAtComboScore = 1;
    int coinEarned = 1;
    int amountCoinIncrease = 0;
};

// The game state machine and the owner of the game's tuning values. One per game scene; the
// newest instance wins. Runs the opening and final speed-up phases with the shooter.
class GameManager : public SingleInstance<GameManager, InstanceRule::NewestWins> {
  public:
    static inline engine::Event<::beadline::GameState, ::beadline::GameState>
        GameStateChanged;  // (new, old)
    static inline bool isRestart = false;

    static int GameCount() { return _gameCount; }
    static void SetGameCount(int count) { _gameCount = count; }

    // --- tuning ---
    int targetFrameRate = 30;
    float moveBallSpeed = ChainTuning{}.moveBallSpeed;
    float shootBallSpeed = ChainTuning{}.shootBallSpeed;
    float speedUp = ChainTuning{}.speedUp;
    float timeSpeedUp = 0.5f;
    float moveBackSpeed = ChainTuning{}.moveBackSpeed;
    float bombBallExplosionRadius = ChainTuning{}.bombBallExplosionRadius;
    int createBombBallAtComboScore = ChainTuning{}.createBombBallAtComboScore;
    CoinEarned monetizationOptions = ChainTuning{}.monetizationOptions;
    int earnCoinAtComboScore = ChainTuning{}.earnCoinAtComboScore;
    int coinEarned = ChainTuning{}.coinEarned;
    int amountCoinIncrease = ChainTuning{}.amountCoinIncrease;
    float distanceFromCamera = 15.8911f;
    engine::Color selectShadowColor{0, 1, 0, 1};
    engine::Color normalShadowColor{0, 0, 0, 1};
    engine::Color selectTextColor{1, 0.9215686f, 0.01568628f, 1};
    engine::Color normalTextColor{1, 1, 1, 1};
    std::string backgroundMessage = "Do you want to unlock this background?";
    std::string levelMessage = "Do you want to unlock this level?";
    std::string characterMessage = "Do you want to unlock this model?";
    // Colours a run draws its balls from (the first colorCount of ColorTag's list).
    int colorCount = kMinColors;
    // Balls to clear for the level to be won: then spawning stops and clearing the rest of
    // the chain wins. 0: endless, the run lasts until a ball reaches the end.
    int goal = 0;
    static constexpr int kMinColors = 3;
    static constexpr int kMaxColors = 5;

    // --- scene references ---
    engine::Ref<PlayerController> playerController;
    engine::Ref<engine::GameObject> mainCanvas;
    engine::Ref<engine::GameObject> characterUI;

    const std::string& ScreenShootPath() const { return screenShootPath_; }

    ::beadline::GameState GameState() const { return _gameState; }

    // The run's values of the level now on the field: a level's own chain speed, colour count
    // and goal replace the game's, and a level that sets none plays with the game's. The
    // game's values are kept from the first call, so choosing another level on the start
    // screen never carries the last one's values over.
    void UseLevel(const Level* level);
    // The run's colour count, always within the colours the ball packages have.
    int ColorCount() const;
    // The level's goal was met and the chain cleared: the run ends as won.
    void WinLevel();
    bool levelWon() const { return levelWon_; }

    void PrepareGame();
    void StartGame();
    void GameOver();
    void RestartGame(float delay);
    // Back to the start screen: the scene is loaded again after `delay` seconds, without the
    // restart that would skip the start screen.
    void GoHome(float delay);
    void HidePlayer();
    void ShowPlayer();
    void SpeedUp();
    void StopSpeedUp();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void SetGameState(::beadline::GameState state);
    void OnPlayerDied() { GameOver(); }
    engine::Routine CRRestartGame(float delay);
    engine::Routine Delay();

    static inline int _gameCount = 0;
    bool levelWon_ = false;
    bool hasGameValues_ = false;
    float gameMoveBallSpeed_ = 0.0f;
    int gameColorCount_ = kMinColors;
    int gameGoal_ = 0;
    ::beadline::GameState _gameState = ::beadline::GameState::Prepare;
    std::string screenShootPath_ = "Assets/_Quellin/ScreenShot/";
    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
