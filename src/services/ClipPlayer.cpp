/*
 * Works out the visible frame from the clock each time it is asked, so no per-frame update is
 * needed. Play records the clip and the start time, CurrentFrameIndex turns the elapsed time into
 * an index, and CurrentFrame turns that into pixels.
 */
#include "services/ClipPlayer.h"

#include <cmath>

#include "engine/time/Time.h"
#include "services/MobileServices.h"

namespace beadline::services {

void ClipPlayer::Play(ClipRef clip, float startDelay, bool loop) {
    clip_ = std::move(clip);
    loop_ = loop;
    startDelay_ = startDelay > 0.0f ? startDelay : 0.0;
    startedAt_ = time().unscaledTime();
    // A null, released or empty clip never enters the playing state.
    playing_ = clip_ && clip_->frameCount() > 0;
    if (services)
        services->TraceRequest("PlayClip", {{"clip", clip_ ? clip_->id() : 0},
                                            {"frames", clip_ ? clip_->frameCount() : 0},
                                            {"delay", startDelay_},
                                            {"loop", loop_}});
}

void ClipPlayer::Stop() {
    // Traced before the flag is cleared, so stopping an idle player leaves no trace.
    if (services && playing_)
        services->TraceRequest("StopClip", {{"clip", clip_ ? clip_->id() : 0}});
    playing_ = false;
}

int ClipPlayer::CurrentFrameIndex() const {
    // The frame count is checked again because the clip is shared and may be released during play.
    if (!playing_ || !clip_ || clip_->frameCount() == 0 || clip_->fps() <= 0) return -1;
    const auto count = static_cast<int64_t>(clip_->frameCount());
    double elapsed = time().unscaledTime() - startedAt_ - startDelay_;
    if (elapsed <= 0.0) return 0;
    // A hair of slack so that a frame due exactly at a frame time of the virtual clock shows.
    auto index = static_cast<int64_t>(std::floor(elapsed * clip_->fps() + 1e-6));
    // At 15 fps with 45 frames, 3.1 seconds gives index 46: frame 1 when looping, otherwise the
    // last frame, 44, which stays up until Stop.
    if (loop_) return static_cast<int>(index % count);
    return static_cast<int>(index < count ? index : count - 1);
}

const uint8_t* ClipPlayer::CurrentFrame() const {
    int index = CurrentFrameIndex();
    return index < 0 ? nullptr : clip_->Frame(static_cast<size_t>(index));
}

}  // namespace beadline::services
