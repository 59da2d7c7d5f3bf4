#include "engine/time/Time.h"

namespace engine {

Time::Time(ClockMode mode) : mode_(mode), startup_(Clock::now()), lastFrame_(startup_) {}

double Time::realtimeSinceStartup() const {
    if (mode_ == ClockMode::Virtual) return virtualRealtime_;
    return std::chrono::duration<double>(Clock::now() - startup_).count();
}

void Time::SetFixedDeltaTime(float seconds) {
    // A step of zero or less would make the physics loop spin forever.
    fixedDeltaTime_ = seconds > 1e-4f ? seconds : 1e-4f;
}

void Time::SetPaused(bool paused) {
    if (paused_ && !paused) resumeFromPause_ = true;
    paused_ = paused;
}

void Time::BeginFrame() {
    double unscaled;
    if (!started_) {
        started_ = true;
        lastFrame_ = Clock::now();
        unscaled = mode_ == ClockMode::Virtual ? FrameStep() : 0.0;
        // The first frame is at time 0; it still reports one frame step as its length.
        frameCount_ = 0;
        unscaledDeltaTime_ =
            static_cast<float>(mode_ == ClockMode::Virtual ? FrameStep() : 1.0 / 60.0);
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        return;
    }
    ++frameCount_;
    if (mode_ == ClockMode::Virtual) {
        unscaled = paused_ ? 0.0 : FrameStep();
    } else {
        auto nowTp = Clock::now();
        unscaled = std::chrono::duration<double>(nowTp - lastFrame_).count();
        lastFrame_ = nowTp;
        if (paused_ || resumeFromPause_) {
            // Time spent in the background does not count.
            unscaled = paused_ ? 0.0 : FrameStep();
            resumeFromPause_ = false;
        }
    }
    virtualRealtime_ += unscaled;
    unscaledTime_ += unscaled;
    double capped = unscaled > kMaxDeltaTime ? kMaxDeltaTime : unscaled;
    double scaled = capped * timeScale_;
    unscaledDeltaTime_ = static_cast<float>(unscaled);
    deltaTime_ = static_cast<float>(scaled);
    if (mode_ == ClockMode::Virtual) {
        // Time is segment start + frames x step, so it stays exactly frame count x step while
        // the step does not change (no accumulated rounding).
        if (scaled != segmentStep_) {
            segmentStart_ = time_;
            segmentFrames_ = 0;
            segmentStep_ = scaled;
        }
        ++segmentFrames_;
        time_ = segmentStart_ + static_cast<double>(segmentFrames_) * segmentStep_;
    } else {
        time_ += scaled;
    }
}

bool Time::NextFixedStep() {
    // A small tolerance keeps float step lengths from dropping a step to rounding.
    if (fixedTime_ + fixedDeltaTime_ <= time_ + 1e-9) {
        fixedTime_ += fixedDeltaTime_;
        ++fixedStepCount_;
        inFixedStep_ = true;
        return true;
    }
    inFixedStep_ = false;
    return false;
}

}  // namespace engine
