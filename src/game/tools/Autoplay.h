#pragma once
#include <cstdint>
#include <optional>
#include <string>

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
    // How a person plays, for balance runs: hands that miss a little, eyes that take a while,
    // and choices that are not always the best. Without a skill the bot plays as sharp as it
    // can (and its runs stay what they always were).
    struct Skill {
        std::string name;
        double aimErrorDegrees = 0.0;   // spread (one standard deviation) of the aim's angle
        double reactionSeconds = 0.35;  // mean wait from a ball being ready to pressing
        double reactionSpread = 0.0;    // standard deviation of that wait
        double mistakeChance = 0.0;     // chance of aiming at any ball in sight, not the best
    };
    // The presets by name ("novice", "casual", "expert"); false for another name.
    static bool Preset(const std::string& name, Skill& out);
    // A preset name, or "AIM/REACTION/SPREAD/MISTAKE" for a skill of one's own; false with a
    // message naming what is wrong.
    static bool ParseSkill(const std::string& text, Skill& out, std::string& error);

    struct Settings {
        uint64_t runs = 1;           // runs to play; the bot is done after the last loss
        double thinkSeconds = 0.35;  // pause between a ball being ready and pressing
        int holdFrames = 2;          // frames the pointer stays down while aiming
        double restartDelay = 1.5;   // seconds on the game-over screen before restarting
        uint64_t seed = 1;
        std::optional<Skill> skill;
    };
    explicit Autoplay(Settings settings);

    void BeginFrame(engine::World& world) override;

    bool done() const { return done_; }
    uint64_t runsFinished() const { return runsFinished_; }
    uint64_t shotsFired() const { return shots_; }

    // Where the bot would aim now, in world space; false when no ball is worth a shot. Public
    // for tests.
    static bool ChooseTarget(engine::World& world, PlayerController& player, engine::Random& random,
                             engine::Vector3& target, double mistakeChance = 0.0);

  private:
    enum class Phase { Waiting, Holding };
    // A draw of the standard normal distribution from the bot's own numbers.
    double Normal();
    double thinkSeconds_ = -1.0;  // this shot's wait, drawn when a ball becomes ready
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
