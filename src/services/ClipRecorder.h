#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/Clip.h"
#include "services/ServiceTypes.h"

namespace beadline::services {

// How a recorder is set up once, when it is added.
struct RecorderSetup {
    bool autoHeight = false;  // height follows the aspect of the first frame of each recording
    int width = 320;
    int height = 480;
    int fps = 15;
    int lengthSeconds = 3;  // the recorder keeps this many seconds, the most recent ones
};

// Keeps the last `lengthSeconds` of frames at the clip size in a ring buffer, so recording a
// whole run costs a bounded amount of memory and one downscale per kept frame. Frames come
// in at any size (the renderer's read-back of the camera) and are box-filtered down to the
// clip size. Main thread only.
class ClipRecorder {
  public:
    using Clock = std::function<double()>;
    using TraceFn = std::function<void(const std::string& call, nlohmann::json fields)>;

    // The buffer never takes more than this; a larger setup keeps fewer frames.
    static constexpr size_t kMaxBufferBytes = size_t(256) << 20;

    // Sizes and rates out of range are clamped with a warning (a zero rate or length would
    // make an empty ring).
    ClipRecorder(const RecorderSetup& setup, Clock clock, TraceFn trace = {});

    const RecorderSetup& setup() const { return setup_; }

    // Starts a new recording; frames of an earlier one that was not stopped are dropped.
    void StartRecording();
    // Ends the recording and returns its clip, or null when no frame was kept.
    ClipRef StopRecording();
    bool isRecording() const { return recording_; }
    // The clip returned by the last stop (null when that stop had nothing).
    ClipRef lastClip() const { return lastClip_; }

    // True when a frame offered now would be kept: the renderer can skip reading pixels back.
    bool WantsFrame() const;
    // Offers a frame; it is kept when recording and due at the clip's rate. Returns whether
    // it was kept.
    bool AddFrame(const ImageView& frame);

    size_t bufferedFrames() const { return count_; }
    // Frames the ring holds (known once the clip size is: at the first frame when autoHeight).
    size_t capacity() const { return capacity_; }
    int clipWidth() const { return clipWidth_; }
    int clipHeight() const { return clipHeight_; }

    // Box-filters `src` into an RGBA8 buffer of dstWidth x dstHeight (rows top to bottom).
    static void Downscale(const ImageView& src, int dstWidth, int dstHeight, uint8_t* dst);

  private:
    void SizeRing(int srcWidth, int srcHeight);
    void Trace(const std::string& call, nlohmann::json fields) const;

    RecorderSetup setup_;
    Clock clock_;
    TraceFn trace_;
    bool recording_ = false;
    double startTime_ = 0.0;
    uint64_t nextDueIndex_ = 0;
    int clipWidth_ = 0;
    int clipHeight_ = 0;
    size_t capacity_ = 0;
    std::vector<std::vector<uint8_t>> ring_;
    size_t head_ = 0;  // slot of the next write
    size_t count_ = 0;
    ClipRef lastClip_;
};

}  // namespace beadline::services
