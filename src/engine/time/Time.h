#pragma once
#include <chrono>
#include <cstdint>

namespace engine {

enum class ClockMode {
    Real,     // play: frame delta measured on the steady clock
    Virtual,  // headless runs and tests: every frame lasts exactly 1 / target frame rate
};

// Clocks of one world. Game time is kept in double precision; on the virtual clock at time
// scale 1 it is exactly frame count x frame step, so frame-exact timings repeat.
class Time {
  public:
    static constexpr double kMaxDeltaTime = 1.0 / 3.0;

    explicit Time(ClockMode mode = ClockMode::Virtual);

    ClockMode mode() const { return mode_; }

    // Game time in seconds (during a physics step: the time of that step).
    double now() const { return inFixedStep_ ? fixedTime_ : time_; }
    // Seconds of game time this frame covers (during a physics step: the step length).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    // Real seconds since start-up; on the virtual clock, the sum of virtual frame lengths.
    double realtimeSinceStartup() const;
    double fixedTime() const { return fixedTime_; }

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    float fixedDeltaTime() const { return fixedDeltaTime_; }
    // The physics step a world starts with, until a scene chooses its own.
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    void SetFixedDeltaTime(float seconds);

    int targetFrameRate() const { return targetFrameRate_; }
    // A value of 0 or less means "as fast as possible" on the real clock and 60 on the
    // virtual one.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    double FrameStep() const { return targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 1.0 / 60.0; }

    uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Stops the clock (app in the background); the next frame after resuming is normal length.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // --- driven by the frame loop ---
    void BeginFrame();     // advances time for a new frame
    bool NextFixedStep();  // true while a physics step is due; advances fixed time
    void EndFixedSteps() { inFixedStep_ = false; }
    void SetInFixedStep(bool v) { inFixedStep_ = v; }
    uint64_t fixedStepCount() const { return fixedStepCount_; }

  private:
    using Clock = std::chrono::steady_clock;
    ClockMode mode_;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double unscaledTime_ = 0.0;
    double virtualRealtime_ = 0.0;
    double segmentStart_ = 0.0;
    double segmentStep_ = -1.0;
    uint64_t segmentFrames_ = 0;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = kDefaultFixedDeltaTime;
    int targetFrameRate_ = 60;
    uint64_t frameCount_ = 0;
    uint64_t fixedStepCount_ = 0;
    bool started_ = false;
    bool inFixedStep_ = false;
    bool paused_ = false;
    bool resumeFromPause_ = false;
    Clock::time_point startup_;
    Clock::time_point lastFrame_;
};

}  // namespace engine
