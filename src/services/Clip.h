#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace beadline::services {

// The frames of one recording: RGBA8, rows top to bottom, oldest frame first. Immutable once
// made, so the GIF exporter can read them on its worker thread while the main thread goes on.
struct ClipFrames {
    int width = 0;
    int height = 0;
    int fps = 0;
    std::vector<std::vector<uint8_t>> frames;
};

// A recorded clip as the game holds it. Releasing it frees the frames as far as the clip is
// concerned; an export that still reads them keeps its own share until it is done.
class Clip {
  public:
    explicit Clip(std::shared_ptr<const ClipFrames> frames);

    int width() const { return width_; }
    int height() const { return height_; }
    int fps() const { return fps_; }
    // 0 once released.
    size_t frameCount() const { return frames_ ? frames_->frames.size() : 0; }
    double lengthSeconds() const { return fps_ > 0 ? double(frameCount()) / fps_ : 0.0; }
    // Null once released or out of range.
    const uint8_t* Frame(size_t index) const;
    std::shared_ptr<const ClipFrames> frames() const { return frames_; }

    bool released() const { return !frames_; }
    void Release() { frames_.reset(); }
    // A serial number for traces.
    uint64_t id() const { return id_; }

  private:
    std::shared_ptr<const ClipFrames> frames_;
    int width_;
    int height_;
    int fps_;
    uint64_t id_;
};

using ClipRef = std::shared_ptr<Clip>;

}  // namespace beadline::services
