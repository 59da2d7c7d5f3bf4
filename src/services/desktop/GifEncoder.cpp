/*
 * Turns a clip's RGBA frames into an animated GIF through giflib, one frame at a time. Write opens
 * a partial file beside the target, writes the screen and loop blocks, then quantises, times and
 * stores each frame before closing and renaming. PaletteSize fixes the colour count for the whole
 * clip, while FrameDelay times each frame. The block order is part of the GIF format, so the steps
 * in Write can't be rearranged.
 */
#include "services/desktop/GifEncoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace beadline::services {

namespace fs = std::filesystem;

// Rounds quality up to whole bits per pixel: 50 gives (400 + 99) / 100 = 4 bits, so 16 colours; 87
// gives 7 bits and 88 gives 8. Quality 0 yields 0 bits, which the lower clamp raises to 1.
int GifEncoder::PaletteSize(int quality) {
    int q = std::clamp(quality, 0, 100);
    int bits = std::clamp((q * 8 + 99) / 100, 1, 8);
    return 1 << bits;
}

int GifEncoder::FrameDelay(int index, int fps) {
    if (fps <= 0) return 10;
    // Rounding the frame's end time rather than its length keeps the sum of the delays equal
    // to the clip's length (15 fps: 7, 6, 7, 7, 6, 7 ...).
    auto at = [fps](int i) { return static_cast<int>(std::lround(100.0 * i / fps)); };
    // Viewers stretch delays under 2 hundredths to a tenth of a second.
    return std::max(2, at(index + 1) - at(index));
}

GifEncoder::Result GifEncoder::Write(const ClipFrames& clip, const std::string& path, int loop,
                                     int quality, const std::atomic<bool>& cancel,
                                     const std::function<void(float)>& progress) {
    Result result;
    const int w = clip.width, h = clip.height;
    const size_t pixels = size_t(w) * size_t(h);
    // GIF stores width and height as 16-bit numbers, hence the 65535 limit.
    if (clip.frames.empty() || w <= 0 || h <= 0 || w > 65535 || h > 65535) {
        result.error = "the clip has no frames to encode";
        return result;
    }
    const std::string part = path + ".part";
    std::error_code ec;
    int error = 0;
    // The false argument lets giflib overwrite a partial file left by an earlier run.
    GifFileType* gif = EGifOpenFileName(part.c_str(), false, &error);
    if (!gif) {
        result.error = "cannot create " + path + ": " + GifErrorString(error);
        return result;
    }
    // Closes before removing, since Windows won't delete an open file. It frees gif, so nothing
    // may touch gif afterwards.
    auto abandon = [&](std::string why) {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        fs::remove(part, ec);
        result.error = std::move(why);
        return result;
    };
    // The message, including gif->Error, is built before abandon runs and frees gif.
    auto failed = [&](const char* what) {
        return abandon(std::string("GIF encoding failed (") + what +
                       "): " + GifErrorString(gif->Error));
    };

    // Selects GIF89, which the extension blocks below need; it must precede the screen descriptor,
    // which writes the header.
    EGifSetGifVersion(gif, true);
    // No global colour map is given, because each frame brings its own.
    if (EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) == GIF_ERROR) return failed("screen");
    if (loop >= 0) {
        // The NETSCAPE2.0 application block: the repeat count viewers honour.
        const int repeat = std::min(loop, 65535);
        // A sub-block id of 1, then the count with its low byte first: 300 is 0x012C, stored as
        // 0x2C, 0x01.
        const unsigned char count[3] = {1, static_cast<unsigned char>(repeat & 0xff),
                                        static_cast<unsigned char>((repeat >> 8) & 0xff)};
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR ||
            EGifPutExtensionBlock(gif, 3, count) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif) == GIF_ERROR)
            return failed("loop");
    }

    const int colours = PaletteSize(quality);
    // Separate colour planes, as GifQuantizeBuffer expects; allocated once and refilled for each
    // frame.
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indices(pixels);
    const size_t n = clip.frames.size();
    for (size_t i = 0; i < n; ++i) {
        if (cancel.load()) {
            // The copy abandon returns is dropped, because cancelled is set on result only
            // afterwards.
            abandon("cancelled");
            result.cancelled = true;
            return result;
        }
        const std::vector<uint8_t>& frame = clip.frames[i];
        // Frames hold four bytes per pixel; the fourth is not used.
        if (frame.size() < pixels * 4) return abandon("a frame of the clip is short");
        for (size_t p = 0; p < pixels; ++p) {
            red[p] = frame[p * 4];
            green[p] = frame[p * 4 + 1];
            blue[p] = frame[p * 4 + 2];
        }
        // Unused palette entries stay black; the map keeps its power-of-two size.
        GifColorType palette[256] = {};
        // GifQuantizeBuffer may lower size to the entries it used, so it gets a copy and colours
        // stays valid for the next frame.
        int size = colours;
        if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, red.data(),
                              green.data(), blue.data(), indices.data(), palette) == GIF_ERROR)
            return abandon("colour quantising failed");
        ColorMapObject* map = GifMakeMapObject(colours, palette);
        if (!map) return abandon("out of memory");

        // The control block applies to the image that follows it, so it is written first. Each
        // frame covers the whole screen, so the previous one can stay in place.
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = FrameDelay(static_cast<int>(i), clip.fps);
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType control[4];
        size_t controlSize = EGifGCBToExtension(&gcb, control);
        bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlSize),
                                   control) != GIF_ERROR &&
                  EGifPutImageDesc(gif, 0, 0, w, h, false, map) != GIF_ERROR;
        for (int y = 0; ok && y < h; ++y)
            ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(w), w) != GIF_ERROR;
        // giflib keeps its own copy of the map, so this one is freed on success and failure alike,
        // before failed can return.
        GifFreeMapObject(map);
        if (!ok) return failed("frame");
        // With 4 frames this reports 0.25, 0.5, 0.75 and 1; the last comes before the file is
        // closed and renamed.
        if (progress) progress(float(i + 1) / float(n));
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        fs::remove(part, ec);
        result.error = "cannot finish " + path + ": " + GifErrorString(error);
        return result;
    }
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        result.error = "cannot write " + path + ": " + ec.message();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace beadline::services
