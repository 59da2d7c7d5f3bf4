/*
 * Moves a run through Prepare, Playing and GameOver, raising GameStateChanged at each change.
 * Start enters Prepare, and a set isRestart carries PrepareGame straight on to StartGame. A run
 * ends in GameOver, called on the PlayerDied event, or in WinLevel. Restarting and going home both
 * load the active scene again; the static isRestart outlives that load and tells the two apart.
 * SpeedUp and StopSpeedUp work as a pair on the shooter, whose isDie flag picks the opening or the
 * final phase.
 */
#include "play/GameManager.h"

#include <algorithm>

#include "base/Trace.h"
#include "engine/math/Mathf.h"
#include "engine/scene/World.h"
#include "play/PlayerController.h"
#include "state/Level.h"
#include "state/ScoreManager.h"
#include "state/SoundManager.h"

namespace beadline {

void GameManager::OnEnable() {
    subscriptions_.Add(PlayerController::PlayerDied, this, &GameManager::OnPlayerDied);
}

void GameManager::OnDisable() {
    subscriptions_.Clear();
}

void GameManager::Start() {
    time().SetTargetFrameRate(targetFrameRate);
    if (ScoreManager* sm = ScoreManager::Instance()) sm->Reset();
    PrepareGame();
}

void GameManager::SetGameState(::beadline::GameState state) {
    if (state == _gameState) return;
    ::beadline::GameState old = _gameState;
    // Stored before the event goes out, so a listener that asks GameState() already gets the new
    // state.
    _gameState = state;
    GameStateChanged.Raise(state, old);
}

void GameManager::PrepareGame() {
    SetGameState(::beadline::GameState::Prepare);
    if (isRestart) {
        isRestart = false;
        StartGame();
    }
}

void GameManager::StartGame() {
    SetGameState(::beadline::GameState::Playing);
    SoundManager* sound = SoundManager::Instance();
    if (sound && sound->background.clip) sound->PlayMusic(sound->background, true);
}

void GameManager::GameOver() {
    SoundManager* sound = SoundManager::Instance();
    if (sound && sound->background.clip) sound->StopMusic();
    if (sound) sound->PlaySound(sound->gameOver);
    SetGameState(::beadline::GameState::GameOver);
    // Added in 64 bits, so a count of 2147483647 does not overflow before it is clamped.
    _gameCount = engine::Mathf::ClampToInt32(static_cast<int64_t>(_gameCount) + 1);
}

void GameManager::RestartGame(float delay) {
    isRestart = true;
    StartRoutine(CRRestartGame(delay));
}

void GameManager::GoHome(float delay) {
    isRestart = false;
    StartRoutine(CRRestartGame(delay));
}

engine::Routine GameManager::CRRestartGame(float delay) {
    co_await engine::WaitSeconds(delay);
    world().LoadScene(world().activeSceneName());
}

void GameManager::HidePlayer() {
    if (playerController) playerController->gameObject->SetActive(false);
}

void GameManager::ShowPlayer() {
    if (playerController) playerController->gameObject->SetActive(true);
}

void GameManager::SpeedUp() {
    PlayerController* pc = playerController.get();
    if (!pc) return;
    float scale = time().timeScale();
    if (!pc->isDie) {
        pc->isBengin = true;
        pc->isSpeedUp = true;
        // With timeSpeedUp 0.5 and a time scale of 2 the delay passed here is 1.0; the final phase
        // below passes half of that, 0.5.
        Invoke(&GameManager::StopSpeedUp, static_cast<double>(timeSpeedUp) * scale);
    } else {
        pc->StartSpeedUp();
        Invoke(&GameManager::StopSpeedUp, static_cast<double>(timeSpeedUp) * scale * 0.5);
    }
}

void GameManager::StopSpeedUp() {
    PlayerController* pc = playerController.get();
    if (!pc) return;
    // Read afresh when the delay ends: a dead shooter gets only its death event, and play is not
    // opened.
    if (pc->isDie) {
        pc->RaiseEventDie();
        return;
    }
    StartRoutine(Delay());
    pc->isSpeedUp = false;
    pc->isBengin = false;
    pc->EndSpeedUp();
    pc->CreateShootBall();
    pc->isPlay = true;
}

void GameManager::UseLevel(const Level* level) {
    // Taken before the first overwrite below; a later call would find the last level's values in
    // these fields.
    if (!hasGameValues_) {
        hasGameValues_ = true;
        gameMoveBallSpeed_ = moveBallSpeed;
        gameColorCount_ = colorCount;
        gameGoal_ = goal;
    }
    moveBallSpeed =
        level && level->moveBallSpeed > 0.0f ? level->moveBallSpeed : gameMoveBallSpeed_;
    colorCount = level && level->colorCount > 0 ? level->colorCount : gameColorCount_;
    // Zero is a real goal (endless), so only a negative one falls back: with a game goal of 20, a
    // level's -1 gives 20 and its 0 gives 0.
    goal = level && level->goal >= 0 ? level->goal : gameGoal_;
}

int GameManager::ColorCount() const {
    return std::clamp(colorCount, kMinColors, kMaxColors);
}

void GameManager::WinLevel() {
    // The state leaves Playing below, so a second call returns here and the run is counted once.
    if (_gameState != ::beadline::GameState::Playing) return;
    // Set ahead of the state change, so listeners of GameOver can tell a win from a loss.
    levelWon_ = true;
    Trace::EmitWith(world(), "LevelComplete", [&] {
        int score = 0;
        if (ScoreManager* sm = ScoreManager::Instance()) score = sm->Score();
        return Trace::Fields{{"score", score}, {"goal", goal}};
    });
    // The run ends as a lost one does (every listener of the end of a run sees GameOver), with
    // a cheer instead of the game-over sound.
    SoundManager* sound = SoundManager::Instance();
    if (sound && sound->background.clip) sound->StopMusic();
    if (sound) sound->PlaySound(sound->rewarded);
    SetGameState(::beadline::GameState::GameOver);
    _gameCount = engine::Mathf::ClampToInt32(static_cast<int64_t>(_gameCount) + 1);
}

engine::Routine GameManager::Delay() {
    co_await engine::WaitSeconds(0.1);
    // The shooter is looked up after the wait, as it may have gone meanwhile. A moveBallSpeed of 2
    // gives 0.485.
    if (PlayerController* pc = playerController.get()) pc->createBallSpeed = 0.97f / moveBallSpeed;
}

}  // namespace beadline
