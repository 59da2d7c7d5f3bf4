#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/GameState.h"
#include "base/Trace.h"
#include "engine/log/Log.h"

namespace engine {
class World;
}

namespace beadline {

struct Sound;

// Writes a run's events as JSON lines: {"f":frame,"t":game time,"ev":name, fields...}. While
// it lives it is its world's trace sink, listens to the game's process-wide events and mirrors
// the world's preference writes and the log's warnings. The trace is per world, but those
// events and the log are the process's: one writer at a time per process. The world must
// outlive the writer's Close.
class TraceWriter {
  public:
    // What the summary line reports, counted from the events whether or not a file is written.
    struct Stats {
        uint64_t spawned = 0, shots = 0, matches = 0, combos = 0, bombs = 0, deaths = 0;
        uint64_t events = 0;  // every line of the trace, whatever its event
        // Destructions that removed fewer than three balls (a bomb is no destruction here).
        uint64_t destroysUnderThree = 0;
        int longestCombo = 0;
        int peakBallsOnPath = 0;
        int lastScore = 0;
        std::vector<int> runScores;  // the score of each finished run, in order
    };

    // Starts listening; with a non-empty `path` also writes the lines there. False with
    // `error` naming the file when it cannot be written.
    bool Open(const std::string& path, engine::World& world, std::string& error);
    ~TraceWriter();
    // Stops listening and closes the file; false when any line could not be written (a full
    // disk), with writeError() saying why.
    bool Close();
    const std::string& writeError() const { return writeError_; }
    bool writing() const { return file_ != nullptr; }
    Stats& stats() { return stats_; }
    // Records an event that has no component of its own to report it.
    void Write(std::string_view ev, const Trace::Fields& fields);
    // The line for one event (without the newline); public for tests of the format.
    static std::string Line(uint64_t frame, double time, std::string_view ev,
                            const Trace::Fields& fields);

  private:
    void WriteFailed();
    void Count(std::string_view ev, const Trace::Fields& fields);
    void OnGameStateChanged(GameState newState, GameState oldState);
    void OnScore(int value);
    void OnHighscore(int value);
    void OnCoins(int value);
    void OnSound(const Sound& sound, bool played, float volume);

    bool listening_ = false;
    Stats stats_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string writeError_;
    engine::World* world_ = nullptr;
    engine::Log::Sink previousLog_;
};

}  // namespace beadline
