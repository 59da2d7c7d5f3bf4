/*
 * Keeps pictures in memory as rows of four-byte RGBA pixels, top row first, and converts them from
 * and to PNG. A deferred picture starts with only its size and a maker; its pixels appear when
 * MakeNow runs the maker or collects what a thread started by PaintAhead has painted. The
 * accessors here therefore call Realize before touching pixels_. Scalable pictures also keep their
 * painter, so that PaintedAt can offer the same picture at other sizes until its version changes.
 */
#include "engine/render/Texture.h"

#include <system_error>

#include "engine/app/Parallel.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

namespace {
// Atomic because makers create textures on painting threads as well.
std::atomic<uint64_t> gNextTextureId{1};

// Adding a half rounds to the nearest step instead of down: 0.5 becomes 128, and values beyond 0
// to 1 are clamped first.
uint8_t To8(float v) {
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
}  // namespace

// Sizes below one become one, and the zeroed pixels are transparent black. Widening to size_t
// before multiplying keeps a large picture from overflowing int.
Texture::Texture(int width, int height)
    : width_(width < 1 ? 1 : width),
      height_(height < 1 ? 1 : height),
      id_(gNextTextureId.fetch_add(1)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

// Leaves pixels_ empty, so nothing may index it until MakeNow or Fill has given it its full size.
Texture::Texture(int width, int height, NoPixelsYet)
    : width_(width < 1 ? 1 : width),
      height_(height < 1 ? 1 : height),
      id_(gNextTextureId.fetch_add(1)) {}

std::shared_ptr<Texture> Texture::Create(int width, int height) {
    return std::make_shared<Texture>(width, height);
}

// Allocating and clearing a large blank picture takes time, so a thread does it where one is
// available. The caller gets the texture at once.
std::shared_ptr<Texture> Texture::CreateAhead(int width, int height) {
    auto t = DeferredPure(width, height, [width, height] { return Create(width, height); });
    t->PaintAhead();
    return t;
}

std::shared_ptr<Texture> Texture::Deferred(int width, int height,
                                           std::function<std::shared_ptr<Texture>()> make) {
    if (!make) return std::make_shared<Texture>(width, height);
    // The pixels are allocated only when made: an unseen picture costs no memory (nor the
    // time of clearing it) either.
    auto t = std::make_shared<Texture>(width, height, NoPixelsYet{});
    t->make_ = std::move(make);
    return t;
}

// The pure mark is what lets PaintAhead run the maker on another thread. Such a maker must not
// depend on state that changes meanwhile.
std::shared_ptr<Texture> Texture::DeferredPure(int width, int height,
                                               std::function<std::shared_ptr<Texture>()> make) {
    auto t = Deferred(width, height, std::move(make));
    t->pure_ = true;
    return t;
}

std::shared_ptr<Texture> Texture::DeferredScalable(
    int width, int height, std::function<std::shared_ptr<Texture>(int, int)> paint) {
    if (!paint) return std::make_shared<Texture>(width, height);
    // The maker takes its own copy of paint, so this has to come before the move below.
    auto t = DeferredPure(width, height, [paint, width, height] { return paint(width, height); });
    t->paintAt_ = std::move(paint);
    t->paintedVersion_ = t->version_;
    return t;
}

// Returns null when the caller should use this texture itself: it has no painter, the size is its
// own or below one, or its pixels have changed since, which a fresh painting would not show.
std::shared_ptr<Texture> Texture::PaintedAt(int width, int height) const {
    if (!paintAt_ || version_ != paintedVersion_ || width < 1 || height < 1 ||
        (width == width_ && height == height_))
        return nullptr;
    std::shared_ptr<Texture> found;
    for (std::shared_ptr<Texture>& kept : otherSizes_)
        if (kept && kept->width_ == width && kept->height_ == height) {
            // Moving the entry out leaves a gap, which the shifting below closes.
            found = std::move(kept);
            break;
        }
    if (!found) {
        found = DeferredPure(width, height,
                             [paint = paintAt_, width, height] { return paint(width, height); });
        found->smooth = smooth;
    }
    // Newest first; the oldest size drops out when a third one is asked for.
    std::shared_ptr<Texture> carried = found;
    // Each slot takes the carried picture and passes on its old one. With A and B kept, asking for
    // C gives C, A and drops B; asking for B gives B, A, and the walk stops at the gap.
    for (std::shared_ptr<Texture>& kept : otherSizes_) {
        std::swap(kept, carried);
        if (!carried || carried == found) break;
    }
    return found;
}

// Does nothing for a picture already made, not pure or already started. The maker is copied and
// stays in place, so MakeNow can still run it if no thread starts.
void Texture::PaintAhead() const {
    if (!make_ || !pure_ || ahead_.valid() || !ThreadsAvailable()) return;
    try {
        // The thread runs its own copy of the maker: it shares nothing with this picture.
        ahead_ = std::async(std::launch::async, make_);
    } catch (const std::system_error&) {
        // No thread to be had: the picture is painted when first read, as any other.
    }
}

// Needs a maker to be set. The version is not touched, since making the pixels is no edit and
// PaintedAt must keep working afterwards.
void Texture::MakeNow() const {
    // Dropped before it runs, so a maker that reads this texture sees plain pixels instead of
    // recursing, and a second read never makes the picture again.
    auto make = std::move(make_);
    make_ = nullptr;
    // Waits here if the thread is still painting. An exception thrown by the maker there comes out
    // of get.
    std::shared_ptr<Texture> made = ahead_.valid() ? ahead_.get() : make();
    const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    if (made && made.get() != this && made->width_ == width_ && made->height_ == height_) {
        // The maker may return a picture that is itself deferred, whose pixels have to exist
        // before they are taken.
        made->Realize();
        // A picture only this maker holds gives up its pixels; one that others also hold
        // (a cached picture) keeps them and lends a copy.
        if (made.use_count() == 1)
            pixels_ = std::move(made->pixels_);
        else
            pixels_ = made->pixels_;
    } else {
        if (made && made.get() != this)
            Log::Error("a deferred picture was not made at its size (" + std::to_string(width_) +
                       " x " + std::to_string(height_) + "): left transparent");
        pixels_.assign(bytes, 0);
    }
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Making the picture first matters twice: pixels_ may still be empty, and a maker run later
    // would wipe out the new pixel.
    Realize();
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = To8(c.r);
    p[1] = To8(c.g);
    p[2] = To8(c.b);
    p[3] = To8(c.a);
    MarkDirty();
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    Realize();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

uint32_t Texture::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    Realize();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    // Red takes the highest byte and alpha the lowest, so opaque red reads as 0xFF0000FF. The
    // casts keep the shift by 24 out of signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Texture::Fill(Color c) {
    uint8_t px[4] = {To8(c.r), To8(c.g), To8(c.b), To8(c.a)};
    // Filling replaces every pixel: a deferred picture need not be made first.
    make_ = nullptr;
    // A deferred picture that was never made has no pixels yet, so room is made here.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::memcpy(&pixels_[i], px, 4);
    MarkDirty();
}

std::shared_ptr<Texture> Texture::LoadPNG(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        Log::Error("cannot open image " + path + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    // The loader leaves the stream open, so it is closed here, before the check, for success and
    // failure alike.
    SDL_RWclose(rw);
    if (!loaded) {
        Log::Error("cannot read image " + path + ": " + IMG_GetError());
        return nullptr;
    }
    auto tex = TakeSurface(loaded);
    if (!tex) Log::Error("cannot convert image " + path + ": " + SDL_GetError());
    return tex;
}

// Takes over the surface and frees it whether or not the conversion works. The caller must not use
// it afterwards.
std::shared_ptr<Texture> Texture::TakeSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    auto tex = Create(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because SDL may pad the rows of a surface, while the texture's rows are
    // packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            tex->data() + static_cast<size_t>(y) * tex->pitch(),
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(tex->pitch()));
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    tex->MarkDirty();
    return tex;
}

bool Texture::SavePNG(const std::string& path) const {
    Realize();
    // The surface borrows pixels_ without copying, so the texture must stay unchanged until it is
    // freed. Freeing it leaves the pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(pixels_.data()), width_, height_, 32, pitch(), SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error("cannot save image " + path + ": " + SDL_GetError());
        return false;
    }
    // Written under a temporary name and renamed only when complete, so a failed write leaves an
    // earlier file at this path as it was.
    std::string tmp = path + ".tmp";
    SDL_RWops* rw = SDL_RWFromFile(tmp.c_str(), "wb");
    if (!rw) {
        Log::Error("cannot write image " + path + ": " + SDL_GetError());
        SDL_FreeSurface(s);
        return false;
    }
    // IMG_SavePNG_RW closes the stream when asked to (last argument).
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        Log::Error("cannot write image " + path + ": " + IMG_GetError());
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::Error("cannot write image " + path + ": rename failed");
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
