#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "services/Clip.h"

namespace beadline::services {

// A clip as one message, for a GIF encoder that runs elsewhere (the browser's Web Worker): a
// fixed header of little-endian 32-bit fields, then the frames' RGBA bytes one after another.
// The receiver checks every size before it reads: a message that does not add up is refused,
// never read past its end.
struct ClipMessage {
    static constexpr uint32_t kMagic = 0x46494742;  // "BGIF"
    struct Header {
        int width = 0;
        int height = 0;
        int fps = 0;
        int loop = 0;
        int quality = 0;
        int frames = 0;
    };
    static constexpr size_t kHeaderBytes = 7 * 4;
    // Largest clip accepted: a phone's recorder keeps a few seconds at a small size.
    static constexpr size_t kMaxBytes = size_t(256) << 20;

    static std::vector<uint8_t> Encode(const ClipFrames& clip, int loop, int quality);
    static bool Decode(const uint8_t* data, size_t size, Header& header, ClipFrames& clip,
                       std::string& error);
};

}  // namespace beadline::services
