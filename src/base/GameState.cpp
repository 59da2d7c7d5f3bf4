/*
 * Maps each game state to a fixed string literal, which the caller must not free; a value outside
 * the enum yields "Unknown".
 */
#include "base/GameState.h"

namespace beadline {

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::Prepare:
            return "Prepare";
        case GameState::Playing:
            return "Playing";
        case GameState::Paused:
            return "Paused";
        case GameState::PreGameOver:
            return "PreGameOver";
        case GameState::GameOver:
            return "GameOver";
    }
    return "Unknown";
}

}  // namespace beadline
