/*
 * Records frames at a steady rate into a ring that overwrites its oldest slot once full, then
 * hands the ring's contents over as a clip. StartRecording resets the state, AddFrame takes a
 * frame only when WantsFrame says one is due, and StopRecording puts the slots in time order and
 * moves them out. The ring is sized at the start, or at the first frame when the height follows
 * the source. Timing comes from the clock passed in, measured from the start of the recording.
 */
#include "services/ClipRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace beadline::services {

namespace {

// Frame times on the virtual clock are sums of 1/frame-rate steps; a due time that equals a
// frame time in exact arithmetic must not be missed by a rounding error.
constexpr double kTimeEpsilon = 1e-6;

int ClampSetting(const char* what, int value, int lo, int hi) {
    int clamped = std::clamp(value, lo, hi);
    if (clamped != value)
        engine::Log::Warning("clip recorder: " + std::string(what) + " " + std::to_string(value) +
                             " is out of range; using " + std::to_string(clamped));
    return clamped;
}

}  // namespace

// The clamps keep later divisions by the frame rate and the ring size away from zero. A missing
// clock is replaced by one that stands still at 0, so clock_ can be called without a check.
ClipRecorder::ClipRecorder(const RecorderSetup& setup, Clock clock, TraceFn trace)
    : setup_(setup), clock_(std::move(clock)), trace_(std::move(trace)) {
    setup_.width = ClampSetting("width", setup_.width, 1, 4096);
    setup_.height = ClampSetting("height", setup_.height, 1, 4096);
    setup_.fps = ClampSetting("frame rate", setup_.fps, 1, 60);
    setup_.lengthSeconds = ClampSetting("length", setup_.lengthSeconds, 1, 60);
    if (!clock_) clock_ = [] { return 0.0; };
}

void ClipRecorder::Trace(const std::string& call, nlohmann::json fields) const {
    if (trace_) trace_(call, std::move(fields));
}

void ClipRecorder::StartRecording() {
    recording_ = true;
    startTime_ = clock_();
    nextDueIndex_ = 0;
    ring_.clear();
    head_ = count_ = 0;
    // A capacity of 0 marks the ring as not yet sized; with autoHeight it stays so until AddFrame
    // sees the first frame.
    capacity_ = 0;
    clipWidth_ = clipHeight_ = 0;
    if (!setup_.autoHeight) SizeRing(setup_.width, setup_.height);
    Trace("StartRecording", {{"width", setup_.width},
                             {"height", setup_.height},
                             {"fps", setup_.fps},
                             {"length", setup_.lengthSeconds},
                             {"autoHeight", setup_.autoHeight}});
}

void ClipRecorder::SizeRing(int srcWidth, int srcHeight) {
    clipWidth_ = setup_.width;
    clipHeight_ = setup_.height;
    if (setup_.autoHeight && srcWidth > 0 && srcHeight > 0) {
        // A 1080 x 1920 source at width 320 gives 320 * 1920 / 1080 = 568.9, so the height is 569.
        double h = std::round(double(setup_.width) * srcHeight / srcWidth);
        clipHeight_ = static_cast<int>(std::clamp(h, 1.0, 4096.0));
    }
    size_t frameBytes = size_t(clipWidth_) * size_t(clipHeight_) * 4;
    size_t wanted = size_t(setup_.fps) * size_t(setup_.lengthSeconds);
    // At least one slot is kept, because AddFrame indexes the ring and takes positions modulo the
    // capacity. At 320 x 480 a frame is 614400 bytes, so the default 15 * 3 = 45 frames fit
    // easily.
    size_t fits = std::max<size_t>(1, kMaxBufferBytes / frameBytes);
    if (wanted > fits)
        engine::Log::Warning("clip recorder: " + std::to_string(wanted) + " frames of " +
                             std::to_string(clipWidth_) + "x" + std::to_string(clipHeight_) +
                             " exceed the buffer; keeping " + std::to_string(fits));
    capacity_ = std::min(wanted, fits);
    // Slots get their memory when first written, so a short recording stays small.
    ring_.assign(capacity_, {});
}

bool ClipRecorder::WantsFrame() const {
    if (!recording_) return false;
    double due = startTime_ + double(nextDueIndex_) / setup_.fps;
    return clock_() + kTimeEpsilon >= due;
}

bool ClipRecorder::AddFrame(const ImageView& frame) {
    // This check also guards the ring: after a stop it is empty although capacity_ keeps its old
    // value, and only WantsFrame's recording test prevents an index into it.
    if (!WantsFrame() || !frame.valid()) return false;
    if (capacity_ == 0) SizeRing(frame.width, frame.height);
    std::vector<uint8_t>& slot = ring_[head_];
    // A slot that is being overwritten already has this size, so a full ring allocates no more
    // pixel memory.
    slot.resize(size_t(clipWidth_) * size_t(clipHeight_) * 4);
    Downscale(frame, clipWidth_, clipHeight_, slot.data());
    head_ = (head_ + 1) % capacity_;
    count_ = std::min(count_ + 1, capacity_);
    // The next due slot is counted from the start, so the rate does not drift; when frames come
    // slower than the clip rate, the next one is due at once.
    double elapsed = clock_() - startTime_;
    // At 15 fps, a frame taken 0.5 seconds in gives floor(7.5) + 1 = 8, next due at 8 / 15 = 0.533
    // seconds. Slots missed before that are skipped, not caught up.
    nextDueIndex_ = static_cast<uint64_t>(std::floor(elapsed * setup_.fps + kTimeEpsilon)) + 1;
    return true;
}

ClipRef ClipRecorder::StopRecording() {
    if (!recording_) return nullptr;
    recording_ = false;
    ClipRef clip;
    if (count_ > 0) {
        auto frames = std::make_shared<ClipFrames>();
        frames->width = clipWidth_;
        frames->height = clipHeight_;
        frames->fps = setup_.fps;
        frames->frames.reserve(count_);
        // The oldest frame lies count_ slots behind the next write. With 45 slots, a full ring
        // with head_ 7 starts at 7; one holding 10 frames with head_ 10 starts at 0. Adding
        // capacity_ first keeps the unsigned subtraction from wrapping.
        size_t first = (head_ + capacity_ - count_) % capacity_;
        for (size_t i = 0; i < count_; ++i)
            frames->frames.push_back(std::move(ring_[(first + i) % capacity_]));
        clip = std::make_shared<Clip>(std::move(frames));
    }
    // The slots' buffers were moved into the clip, so the ring is dropped; StartRecording sizes it
    // again.
    ring_.clear();
    head_ = count_ = 0;
    // This is the same Clip object the caller gets, so a Release through either reference empties
    // both. It also keeps the frames alive until the next recording is stopped, unless they are
    // released.
    lastClip_ = clip;
    Trace("StopRecording",
          {{"frames", clip ? clip->frameCount() : 0}, {"clip", clip ? clip->id() : 0}});
    return clip;
}

// The source ranges are worked out once per axis, then each output pixel sums its block and
// divides by the block's pixel count. The destination must hold dstWidth * dstHeight * 4 bytes.
void ClipRecorder::Downscale(const ImageView& src, int dstWidth, int dstHeight, uint8_t* dst) {
    const int bpp = src.bytesPerPixel();
    // Each destination pixel averages the source block it covers (at least one pixel, so an
    // enlargement repeats pixels).
    auto spans = [](int srcSize, int dstSize) {
        std::vector<std::pair<int, int>> s(static_cast<size_t>(dstSize));
        for (int i = 0; i < dstSize; ++i) {
            // Neighbouring ranges share their edge, so shrinking leaves no gaps: 5 pixels into 2
            // give 0-2 and 2-5, end excluded. The 64-bit product avoids overflow.
            int a = static_cast<int>(int64_t(i) * srcSize / dstSize);
            int b = static_cast<int>(int64_t(i + 1) * srcSize / dstSize);
            a = std::min(a, srcSize - 1);
            // When enlarging, a range can come out empty and is widened to one pixel: 2 into 4
            // reads source pixels 0, 0, 1, 1. This also keeps n below from being zero.
            b = std::clamp(b, a + 1, srcSize);
            s[static_cast<size_t>(i)] = {a, b};
        }
        return s;
    };
    const auto xs = spans(src.width, dstWidth);
    const auto ys = spans(src.height, dstHeight);
    for (int dy = 0; dy < dstHeight; ++dy) {
        auto [y0, y1] = ys[static_cast<size_t>(dy)];
        uint8_t* out = dst + size_t(dy) * size_t(dstWidth) * 4;
        for (int dx = 0; dx < dstWidth; ++dx) {
            auto [x0, x1] = xs[static_cast<size_t>(dx)];
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y) {
                // Rows are stepped by pitch rather than width * bpp, so padding at the end of a
                // row is skipped.
                const uint8_t* p = src.pixels + size_t(y) * size_t(src.pitch) + size_t(x0) * bpp;
                for (int x = x0; x < x1; ++x, p += bpp) {
                    r += p[0];
                    g += p[1];
                    b += p[2];
                    // Sources without an alpha channel count as opaque.
                    a += bpp == 4 ? p[3] : 255;
                }
            }
            uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, where plain
            // division would give 1.
            out[0] = static_cast<uint8_t>((r + n / 2) / n);
            out[1] = static_cast<uint8_t>((g + n / 2) / n);
            out[2] = static_cast<uint8_t>((b + n / 2) / n);
            out[3] = static_cast<uint8_t>((a + n / 2) / n);
            out += 4;
        }
    }
}

}  // namespace beadline::services
