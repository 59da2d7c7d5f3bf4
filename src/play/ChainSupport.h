#pragma once
// What the ball record reads from the rest of the game: the shooter, the tuning, the sound
// slots, the score and coin managers. Each lookup tolerates a missing manager, so a ball keeps
// its own rules when it runs in a small scene without the whole game around it.
#include <cstdint>

#include "base/GameState.h"
#include "play/BallController.h"
#include "play/GameManager.h"
#include "state/SoundManager.h"

namespace beadline::chain {

// The game manager's values that chain behaviour uses, with the game manager's own defaults
// when there is none.
using Tuning = ChainTuning;

Tuning CurrentTuning();

// Plays one of the sound manager's slots; nothing without a sound manager.
void PlaySlot(Sound SoundManager::*slot);

void AddPoints(int points);
void AddCoins(int64_t coins);

// Walks along links stop after this many balls: links that loop back (which joins must never
// make) cost a bounded walk instead of a hung frame.
inline constexpr int kMaxWalk = 100000;

// A ball that is part of the chain now: in play and not a shot ball. Colour links are kept
// loosely (resetting a ball clears only its nearest links), so users test this first.
inline bool InChain(const BallController* ball) {
    return ball && ball->gameObject->activeInHierarchy() && !ball->isShootBall;
}

// True when `target` is `from` or lies ahead of it in its stretch: linking `target` ahead of
// `from`'s rear would then close a loop.
inline bool StretchAheadReaches(const BallController* from, const BallController* target) {
    int guard = 0;
    for (const BallController* b = from; b && guard++ < kMaxWalk; b = b->previousBall.get())
        if (b == target) return true;
    return false;
}

// The stable id a trace uses for a ball.
inline uint64_t IdOf(const BallController& ball) {
    return ball.gameObject ? ball.gameObject->GetInstanceID() : 0;
}

}  // namespace beadline::chain
