/*
 * Wraps shared, immutable frames in a clip with a process-wide serial number and bounds-checked
 * frame access.
 */
#include "services/Clip.h"

#include <atomic>

namespace beadline::services {

namespace {
// Ids start at 1, so the traces can use 0 for "no clip".
std::atomic<uint64_t> nextClipId{1};
}

// The sizes are copied out, so they stay readable after Release. They read frames_, not the
// parameter, which has already been moved from.
Clip::Clip(std::shared_ptr<const ClipFrames> frames)
    : frames_(std::move(frames)),
      width_(frames_ ? frames_->width : 0),
      height_(frames_ ? frames_->height : 0),
      fps_(frames_ ? frames_->fps : 0),
      id_(nextClipId++) {}

// The pointer stays valid only while someone holds a share of the frames.
const uint8_t* Clip::Frame(size_t index) const {
    if (!frames_ || index >= frames_->frames.size()) return nullptr;
    return frames_->frames[index].data();
}

}  // namespace beadline::services
