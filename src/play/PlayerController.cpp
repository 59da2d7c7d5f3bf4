#include "play/PlayerController.h"

#include "flow/GameManager.h"

namespace beadline {

void PlayerController::OnEnable() {
    GameManager::GameStateChanged.Subscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::OnDisable() {
    GameManager::GameStateChanged.Unsubscribe(this, &PlayerController::OnGameStateChanged);
}

void PlayerController::OnGameStateChanged(GameState newState, GameState /*oldState*/) {
    if (newState == GameState::Playing) {
        if (GameManager* gm = GameManager::Instance()) gm->SpeedUp();
    }
}

void PlayerController::CreateShootBall() {}

}  // namespace beadline
