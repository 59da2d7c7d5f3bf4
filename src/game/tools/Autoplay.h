#pragma once
#include <cstdint>

#include "engine/math/Random.h"
#include "engine/math/Vector3.h"
#include "engine/scene/World.h"

namespace beadline {

class PlayerController;

// A bot that plays the game through the pointer, as a person does: it presses where it wants
// the shot to go, holds so the aim line is drawn, and lets go. It prefers a ball of its own
// colour next to another of that colour, so its shot makes a match. After a lost run it
// restarts through the game's own restart until it has played the runs it was asked for.
//
// Its choices draw on its own random numbers, never the game's: a recording of its inputs
// replayed without the bot gives the same run.
class Autoplay : public engine::WorldSystem {
  public:
    struct Settings {
        uint64_t runs = 1;           // runs to play; the bot is done after the last loss
        double thinkSeconds = 0.35;  // pause between a ball being ready and pressing
        int holdFrames = 2;          // frames the pointer stays down while aiming
        double restartDelay = 1.5;   // seconds on the game-over screen before restarting
        uint64_t seed = 1;
    };
    explicit Autoplay(Settings settings);

    void BeginFrame(engine::World& world) override;

    bool done() const { return done_; }
    uint64_t runsFinished() const { return runsFinished_; }
    uint64_t shotsFired() const { return shots_; }

    // Where the bot would aim now, in world space; false when no ball is worth a shot. Public
    // for tests.
    static bool ChooseTarget(engine::World& world, PlayerController& player, engine::Random& random,
                             engine::Vector3& target);

  private:
    enum class Phase { Waiting, Holding };
    Settings settings_;
    engine::Random random_;
    Phase phase_ = Phase::Waiting;
    double readySince_ = -1.0;
    double gameOverSince_ = -1.0;
    bool restartAsked_ = false;
    int held_ = 0;
    engine::Vector2 aim_;
    uint64_t runsFinished_ = 0;
    uint64_t shots_ = 0;
    bool done_ = false;
    bool countedThisRun_ = false;
};

}  // namespace beadline
