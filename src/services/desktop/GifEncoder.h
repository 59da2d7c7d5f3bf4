#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "services/Clip.h"

namespace beadline::services {

// Encodes a clip as an animated GIF with giflib: each frame gets its own palette (median-cut
// quantising, GifQuantizeBuffer) and a delay that keeps the clip's length exact at its rate.
// Runs on a worker thread: it reads only the immutable frames and writes only its own file.
class GifEncoder {
  public:
    struct Result {
        bool ok = false;
        bool cancelled = false;
        std::string error;
    };

    // Writes `path` (through a partial file renamed at the end, so a failed or cancelled export
    // leaves no file behind). `loop`: 0 repeats forever, n > 0 repeats n times, < 0 plays once.
    // `quality` 0..100 picks the palette size. `progress` gets 0..1 after each frame.
    static Result Write(const ClipFrames& clip, const std::string& path, int loop, int quality,
                        const std::atomic<bool>& cancel,
                        const std::function<void(float)>& progress);

    // Colours per frame for a quality: a power of two from 2 (quality 0) to 256 (quality 88+).
    static int PaletteSize(int quality);
    // Display time of frame `index` in hundredths of a second at `fps`.
    static int FrameDelay(int index, int fps);
};

}  // namespace beadline::services
