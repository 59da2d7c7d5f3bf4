#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

struct SDL_Surface;

namespace engine {

// RGBA8 pixels in CPU memory, bytes in the order R, G, B, A per pixel, rows top to bottom
// (SDL_PIXELFORMAT_RGBA32). Game art is generated into these by code. A render device uploads
// a texture lazily the first time it is drawn and again after MarkDirty(), so call MarkDirty()
// once after a batch of edits; SetPixel marks it for you.
class Texture {
  public:
    // Transparent black pixels. Sizes below 1 are raised to 1 so that every texture can be
    // drawn and sampled.
    static std::shared_ptr<Texture> Create(int width, int height);
    // Transparent black pixels whose memory is made ready on another thread where there are
    // threads: for a picture a later frame fills whole (a capture's read-back), so that frame
    // does not pay for the first touch of that much fresh memory.
    static std::shared_ptr<Texture> CreateAhead(int width, int height);
    // Reads a PNG through SDL_RWops (so it works inside an app package); null with a logged
    // error when the file is missing or not an image.
    static std::shared_ptr<Texture> LoadPNG(const std::string& path);
    // The pixels of an SDL surface of any format, converted to RGBA; takes the surface and
    // frees it. Null (surface freed) when the conversion fails; SDL_GetError says why.
    static std::shared_ptr<Texture> TakeSurface(SDL_Surface* surface);
    // A picture whose size is known now and whose pixels are made the first time anything
    // reads or draws them (`make` runs once, then is dropped). Built-in art is made this way so
    // that start-up pays only for what is shown: a headless run draws nothing and paints
    // nothing. `make` must return a texture of this size; null or any other size leaves
    // the pixels transparent (with a logged error for a wrong size), never a picture of the
    // wrong shape.
    static std::shared_ptr<Texture> Deferred(int width, int height,
                                             std::function<std::shared_ptr<Texture>()> make);
    // The same for a maker that reads nothing but what it holds (built-in art painted from
    // its parameters): such a picture may be painted ahead, on another thread (PaintAhead).
    static std::shared_ptr<Texture> DeferredPure(int width, int height,
                                                 std::function<std::shared_ptr<Texture>()> make);
    // A pure deferred picture whose maker paints it at whatever size it is asked for (a
    // pattern worked out from where each pixel lies, as a level's background is): a device
    // that would scale it may draw it painted at the size it covers instead (PaintedAt).
    static std::shared_ptr<Texture> DeferredScalable(
        int width, int height,
        std::function<std::shared_ptr<Texture>(int width, int height)> paint);
    // For a scalable picture whose pixels nobody changed since: the same picture painted at
    // width x height, a pure deferred picture of its own (so it may be painted ahead). The
    // last two sizes asked for are kept, so a picture shown at one size frame after frame is
    // painted once. Null for its own size, for any other picture, or for a size below 1.
    // Ask from the drawing thread only.
    std::shared_ptr<Texture> PaintedAt(int width, int height) const;
    // Starts painting a pure deferred picture on another thread, so that its first read finds
    // it made or waits only for the rest. Nothing for a picture made already, one whose maker
    // is not pure, or where the platform has no threads.
    void PaintAhead() const;

    Texture(int width, int height);

  private:
    struct NoPixelsYet {
        explicit NoPixelsYet() = default;
    };

  public:
    // For Deferred: the size without the pixels, which its maker provides.
    Texture(int width, int height, NoPixelsYet);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Out-of-range coordinates are ignored on write and read as transparent black.
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Packed bytes R, G, B, A of one pixel, 0 when out of range.
    uint32_t GetPixel32(int x, int y) const;
    void Fill(Color c);
    uint8_t* data() {
        Realize();
        return pixels_.data();
    }
    const uint8_t* data() const {
        Realize();
        return pixels_.data();
    }
    // False while a deferred picture has not been made yet.
    bool ready() const { return !make_; }
    int pitch() const { return width_ * 4; }

    void MarkDirty() { ++version_; }
    // Changes whenever the pixels are marked as changed; devices compare it with what they
    // uploaded.
    uint64_t version() const { return version_; }
    // Process-unique, never reused: the key of the devices' upload caches.
    uint64_t id() const { return id_; }

    // Sampling: smooth (bilinear) by default; pixel art may want nearest.
    bool smooth = true;

    // Writes the pixels as PNG; false with a logged error on failure. The file is written
    // under a temporary name and renamed, so a failed write never leaves half a picture.
    bool SavePNG(const std::string& path) const;

  private:
    // Makes a deferred picture's pixels; nothing for one made already.
    void Realize() const {
        if (make_) MakeNow();
    }
    void MakeNow() const;

    int width_;
    int height_;
    uint64_t id_;
    uint64_t version_ = 1;
    // Mutable so that reading a deferred picture through a const reference can make it.
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<std::shared_ptr<Texture>()> make_;
    bool pure_ = false;  // make_ may run on another thread
    // The picture being painted ahead; a picture destroyed meanwhile waits for it first.
    mutable std::future<std::shared_ptr<Texture>> ahead_;
    // Scalable pictures: the painter, the version its painting is (an edit marked after it
    // makes other sizes wrong), and the sizes painted lately, newest first.
    std::function<std::shared_ptr<Texture>(int, int)> paintAt_;
    uint64_t paintedVersion_ = 0;
    mutable std::shared_ptr<Texture> otherSizes_[2];
};

}  // namespace engine
