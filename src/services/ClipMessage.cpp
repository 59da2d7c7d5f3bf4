/*
 * Packs a clip into one flat byte message and unpacks it again. Encode writes the magic, six
 * 32-bit fields and then the frames at a fixed size each; Decode checks the magic, the dimensions,
 * the size limit and the exact length, in that order, before it copies pixels. Both sides must
 * keep the same field order.
 */
#include "services/ClipMessage.h"

#include <algorithm>

namespace beadline::services {

namespace {

void Put(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

uint32_t Get(const uint8_t* p) {
    // Each byte is widened before its shift; p[3] << 24 as a plain int could run into the sign
    // bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> ClipMessage::Encode(const ClipFrames& clip, int loop, int quality) {
    std::vector<uint8_t> out;
    // Negative dimensions count as zero, since a direct cast to size_t would make them huge.
    const size_t frameBytes =
        size_t(clip.width > 0 ? clip.width : 0) * size_t(clip.height > 0 ? clip.height : 0) * 4;
    out.reserve(kHeaderBytes + frameBytes * clip.frames.size());
    Put(out, kMagic);
    for (int v :
         {clip.width, clip.height, clip.fps, loop, quality, static_cast<int>(clip.frames.size())})
        Put(out, static_cast<uint32_t>(v));
    for (const std::vector<uint8_t>& f : clip.frames) {
        // A short frame is padded, so the layout stays fixed; the encoder sees black there.
        out.insert(out.end(), f.begin(), f.begin() + std::min(f.size(), frameBytes));
        // With 8 bytes per frame, a 5-byte frame gets 3 zeros here, while a 10-byte one was
        // already cut to 8 above.
        out.resize(out.size() + (frameBytes - std::min(f.size(), frameBytes)), 0);
    }
    return out;
}

bool ClipMessage::Decode(const uint8_t* data, size_t size, Header& header, ClipFrames& clip,
                         std::string& error) {
    if (!data || size < kHeaderBytes || Get(data) != kMagic) {
        error = "not a clip message";
        return false;
    }
    // The + 1 steps over the magic, so field(0) is the width at byte 4.
    auto field = [&](int i) { return static_cast<int32_t>(Get(data + 4 * (i + 1))); };
    // The header is filled before its values are checked, so a refused message can still change
    // it; clip is untouched until all checks pass.
    header = {field(0), field(1), field(2), field(3), field(4), field(5)};
    if (header.width <= 0 || header.height <= 0 || header.width > 65535 || header.height > 65535 ||
        header.frames <= 0) {
        error = "the clip has no frames to encode";
        return false;
    }
    const uint64_t frameBytes = uint64_t(header.width) * uint64_t(header.height) * 4;
    // Dividing the limit instead of multiplying the frame count keeps a huge count from
    // overflowing the test.
    if (uint64_t(header.frames) > (kMaxBytes - kHeaderBytes) / frameBytes) {
        error = "the clip is too large to encode here";
        return false;
    }
    const uint64_t total = kHeaderBytes + frameBytes * uint64_t(header.frames);
    // A 2 x 1 clip of 3 frames must be exactly 28 + 8 * 3 = 52 bytes; extra bytes are refused as
    // well as missing ones.
    if (total != size) {
        error = "the clip message has " + std::to_string(size) + " bytes, not the " +
                std::to_string(total) + " its header says";
        return false;
    }
    clip.width = header.width;
    clip.height = header.height;
    clip.fps = header.fps;
    clip.frames.clear();
    clip.frames.reserve(size_t(header.frames));
    const uint8_t* p = data + kHeaderBytes;
    for (int i = 0; i < header.frames; ++i, p += frameBytes)
        clip.frames.emplace_back(p, p + frameBytes);
    return true;
}

}  // namespace beadline::services
