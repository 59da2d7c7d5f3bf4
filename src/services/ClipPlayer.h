#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/scene/Component.h"
#include "services/Clip.h"

namespace beadline::services {

class MobileServices;

// How the drawn clip fits the node it is on.
enum class ClipPlayerScaleMode { None, AutoWidth, AutoHeight };

// Plays a recorded clip on a scene node: it says which frame is showing now, looping over
// time, and UI code draws that frame. Time is the unscaled game clock, so a preview runs even
// while the game's time scale is changed.
class ClipPlayer : public engine::Component {
  public:
    void SetScaleMode(ClipPlayerScaleMode mode) { scaleMode_ = mode; }
    ClipPlayerScaleMode scaleMode() const { return scaleMode_; }

    // The first frame shows during the start delay. A released or empty clip shows nothing.
    void Play(ClipRef clip, float startDelay = 0.0f, bool loop = true);
    void Stop();
    bool isPlaying() const { return playing_; }
    const ClipRef& clip() const { return clip_; }

    // Index of the frame showing now; -1 when nothing shows.
    int CurrentFrameIndex() const;
    // RGBA8 pixels of that frame (clip width x height), null when nothing shows.
    const uint8_t* CurrentFrame() const;

    // Set by MobileServices::AddClipPlayer so that plays are traced.
    MobileServices* services = nullptr;

  private:
    ClipRef clip_;
    ClipPlayerScaleMode scaleMode_ = ClipPlayerScaleMode::None;
    bool playing_ = false;
    bool loop_ = true;
    double startedAt_ = 0.0;
    double startDelay_ = 0.0;
};

}  // namespace beadline::services
