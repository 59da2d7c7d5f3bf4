#pragma once
#include <cstdint>

#include "engine/scene/World.h"

namespace beadline {

class TraceWriter;

// Watches the chain's promise in every frame of a run: balls of the path never lie on top of
// one another, and every destruction takes at least three balls. It reads the chain and never
// changes it, so a run with the check is the run without it. At the end of each run (and of
// the process) it writes a ChainIntegrity trace event; the summary line reports the worst run.
class ChainIntegrity : public engine::WorldSystem {
  public:
    // A pair closer than a diameter by more than this fraction breaks the promise.
    static constexpr double kHair = 0.05;

    struct Worst {
        double overlap = 0.0;  // deepest overlap of two balls, as a fraction of a diameter
        uint64_t frame = 0;    // the frame it was seen in
        uint64_t ballA = 0, ballB = 0;
    };

    explicit ChainIntegrity(TraceWriter& trace) : trace_(trace) {}
    void EndFrame(engine::World& world) override;
    // Reports the run in progress (if any frame of it was seen).
    void Finish();

    // The deepest overlap among the chain balls of `world` now.
    static Worst Measure(engine::World& world);

    const Worst& worstEver() const { return worstEver_; }

  private:
    void ReportRun();

    TraceWriter& trace_;
    Worst run_;
    Worst worstEver_;
    bool inRun_ = false;
    uint64_t underThreeAtRunStart_ = 0;
};

}  // namespace beadline
