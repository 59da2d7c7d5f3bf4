/*
 * Defines the game's states and combo coin rules with explicit 32-bit values, and declares a
 * state-to-text lookup.
 */
#pragma once
#include <cstdint>

namespace beadline {

enum class GameState : int32_t {
    Prepare = 0,
    Playing = 1,
    Paused = 2,
    PreGameOver = 3,
    GameOver = 4
};

// How combos earn coins.
enum class CoinEarned : int32_t { OnceCombo = 0, EachCombo = 1, IncreaseEachCombo = 2 };

const char* GameStateName(GameState s);

}  // namespace beadline
