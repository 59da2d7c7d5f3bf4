#include "engine/render/RenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

namespace {
// Ids key the device's target table, so each render texture takes a fresh one; the atomic counter
// keeps them distinct across threads.
std::atomic<uint64_t> gNextRenderTextureId{1};

SDL_Color ToSdl(Color c) {
    return {c.R8(), c.G8(), c.B8(), c.A8()};
}
}  // namespace

RenderTexture::RenderTexture(int width, int height)
    : width_(width < 1 ? 1 : width),
      height_(height < 1 ? 1 : height),
      id_(gNextRenderTextureId.fetch_add(1)) {}

// Rectangles that do not meet give a zero size, not a negative one: x spans 0..10 and 20..30 give
// x0 = 20, x1 = 10 and w = max(0, -10) = 0.
ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
uint32_t UploadFormatFor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            const Uint32 f = info.texture_formats[i];
            if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_ABGR8888 ||
                f == SDL_PIXELFORMAT_RGBA8888 || f == SDL_PIXELFORMAT_BGRA8888)
                return f;
        }
    return SDL_PIXELFORMAT_RGBA32;
}

constexpr int kUploadBandBytes = 64 * 1024;

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Whether pixels of `a` become pixels of `b` by swapping their first and third bytes: the
// textures' RGBA bytes and the renderers' usual ARGB words on a little-endian machine. That
// swap is done here in one pass the compiler vectorises; SDL's general conversion between
// the two costs several times as much, on every upload and every read-back.
bool SwapsFirstAndThirdBytes(uint32_t a, uint32_t b) {
    const uint32_t rgba = SDL_PIXELFORMAT_RGBA32;
    return rgba == SDL_PIXELFORMAT_ABGR8888 && ((a == rgba && b == SDL_PIXELFORMAT_ARGB8888) ||
                                                (a == SDL_PIXELFORMAT_ARGB8888 && b == rgba));
}

// Swaps bytes 0 and 2 of each 4-byte pixel (from and to may be the same memory); returns
// whether every pixel's alpha (byte 3 in both orders) is 255.
bool SwapFirstAndThirdBytes(const uint8_t* from, uint8_t* to, size_t pixels) {
    uint32_t alphas = 0xFF000000u;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t v;
        std::memcpy(&v, from + i * 4, 4);
        alphas &= v;
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(to + i * 4, &v, 4);
    }
    return alphas == 0xFF000000u;
}

bool EveryAlphaOpaque(const uint8_t* rgba, size_t pixels) {
    uint8_t all = 255;
    for (size_t i = 0; i < pixels; ++i)
        all &= rgba[i * 4 + 3];
    return all == 255;
}
}  // namespace

RenderDevice::RenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer),
      software_(IsSoftware(renderer)),
      uploadFormat_(UploadFormatFor(renderer)) {
    targetW_ = outputWidth();
    targetH_ = outputHeight();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RenderDevice::~RenderDevice() {
    // The target is released first, since its texture is about to be destroyed below.
    if (currentTarget_) SDL_SetRenderTarget(renderer_, nullptr);
    for (auto& [id, u] : uploads_)
        SDL_DestroyTexture(u.texture);
    for (auto& [id, t] : targets_)
        SDL_DestroyTexture(t.texture);
}

int RenderDevice::outputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int RenderDevice::outputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void RenderDevice::SetTarget(const std::shared_ptr<RenderTexture>& target) {
    // The clip belonged to the previous target and was flipped with that target's height, so it is
    // not carried over.
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!target) {
        SDL_SetRenderTarget(renderer_, nullptr);
        currentTarget_.reset();
        targetW_ = outputWidth();
        targetH_ = outputHeight();
        return;
    }
    Target& t = targets_[target->id()];
    if (!t.texture) {
        t.source = target;
        t.texture = SDL_CreateTexture(renderer_, uploadFormat_, SDL_TEXTUREACCESS_TARGET,
                                      target->width(), target->height());
        if (!t.texture) {
            Log::Error(std::string("cannot create a render texture: ") + SDL_GetError());
            // Removing the empty entry leaves no null texture in the table, and the next SetTarget
            // tries the creation again.
            targets_.erase(target->id());
            return;
        }
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    if (SDL_SetRenderTarget(renderer_, t.texture) != 0) {
        Log::Error(std::string("cannot draw into a render texture: ") + SDL_GetError());
        return;
    }
    currentTarget_ = target;
    targetW_ = target->width();
    targetH_ = target->height();
}

void RenderDevice::Clear(Color c) {
    // The clip is lifted for the clear and put back from clip_ afterwards. Blending also returns
    // to BLEND, which FillRect relies on for translucent colours.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, c.R8(), c.G8(), c.B8(), c.A8());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ApplyClip();
}

void RenderDevice::SetClip(std::optional<ScreenRect> clip) {
    clip_ = clip;
    ApplyClip();
}

void RenderDevice::ApplyClip() {
    if (!clip_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // SDL's clip is in top-left space; an empty clip must still clip everything, and SDL
    // reads a zero-sized rectangle as "no clip", so an empty one becomes one pixel off-target.
    SDL_Rect r;
    // Edges round outward so that partly covered pixels stay visible. On a target 100 high, y =
    // 10.5 and h = 20 give top = floor(69.5) = 69 and bottom = ceil(89.5) = 90, a height of 21.
    r.x = static_cast<int>(std::floor(clip_->x));
    r.w = static_cast<int>(std::ceil(clip_->x + clip_->w)) - r.x;
    int top = static_cast<int>(std::floor(targetH_ - (clip_->y + clip_->h)));
    int bottom = static_cast<int>(std::ceil(targetH_ - clip_->y));
    r.y = top;
    r.h = bottom - top;
    if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

RenderDevice::Upload* RenderDevice::Prepare(const std::shared_ptr<Texture>& texture) {
    if (!texture) return nullptr;
    // A deferred picture is made before the upload table is touched: its maker may draw on
    // this device (a level's picture does), which adds to the table under a held entry.
    if (!texture->ready()) texture->data();
    Upload& u = uploads_[texture->id()];
    if (u.texture && (u.w != texture->width() || u.h != texture->height())) {
        SDL_DestroyTexture(u.texture);
        u.texture = nullptr;
    }
    if (!u.texture) {
        u.source = texture;
        u.texture = SDL_CreateTexture(renderer_, uploadFormat_, SDL_TEXTUREACCESS_STATIC,
                                      texture->width(), texture->height());
        if (!u.texture) {
            Log::Error(std::string("cannot upload a texture: ") + SDL_GetError());
            uploads_.erase(texture->id());
            return nullptr;
        }
        u.w = texture->width();
        u.h = texture->height();
        u.version = 0;
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
        u.copies = false;
        u.smooth = !texture->smooth;  // forces the scale mode below
    }
    if (u.version != texture->version()) {
        const int w = texture->width(), h = texture->height(), pitch = texture->pitch();
        const uint8_t* pixels = texture->data();
        if (uploadFormat_ == SDL_PIXELFORMAT_RGBA32) {
            u.opaque = EveryAlphaOpaque(pixels, static_cast<size_t>(w) * h);
            SDL_UpdateTexture(u.texture, nullptr, pixels, pitch);
        } else {
            // Converted a band of rows at a time through a small scratch that stays in the
            // cache: a scratch as large as a big picture would be fresh memory, whose first
            // touch costs more than the conversion itself.
            const bool swap = SwapsFirstAndThirdBytes(SDL_PIXELFORMAT_RGBA32, uploadFormat_);
            const int rows = std::max(1, kUploadBandBytes / pitch);
            convertScratch_.resize(static_cast<size_t>(pitch) * std::min(rows, h));
            u.opaque = true;
            for (int y = 0; y < h; y += rows) {
                const int band = std::min(rows, h - y);
                const uint8_t* from = pixels + static_cast<size_t>(y) * pitch;
                if (swap) {
                    u.opaque &= SwapFirstAndThirdBytes(from, convertScratch_.data(),
                                                       static_cast<size_t>(w) * band);
                } else {
                    u.opaque &= EveryAlphaOpaque(from, static_cast<size_t>(w) * band);
                    SDL_ConvertPixels(w, band, SDL_PIXELFORMAT_RGBA32, from, pitch, uploadFormat_,
                                      convertScratch_.data(), pitch);
                }
                const SDL_Rect rect{0, y, w, band};
                SDL_UpdateTexture(u.texture, &rect, convertScratch_.data(), pitch);
            }
        }
        u.version = texture->version();
    }
    if (u.smooth != texture->smooth) {
        SDL_SetTextureScaleMode(u.texture,
                                texture->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        u.smooth = texture->smooth;
    }
    return &u;
}

bool RenderDevice::UploadedOpaque(const Texture& texture) const {
    auto it = uploads_.find(texture.id());
    return it != uploads_.end() && it->second.opaque;
}

void RenderDevice::SetCopies(Upload& u, bool copies) {
    if (u.copies == copies) return;
    SDL_SetTextureBlendMode(u.texture, copies ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    u.copies = copies;
}

namespace {

// Where a textured quad lands on a target, in SDL's top-left space.
struct Placement {
    bool rectangle = false;  // else drawn as two triangles
    bool plain = false;      // a rectangle neither turned nor mirrored: a plain copy into dst
    SDL_FRect dst{};
    double angle = 0.0;
    bool mirrored = false;
};

// False for a quad too thin to show.
bool Place(const Vector2 corners[4], bool upright, int targetH, Placement& out) {
    Vector2 e0 = corners[1] - corners[0];
    Vector2 e1 = corners[3] - corners[0];
    float l0 = e0.magnitude(), l1 = e1.magnitude();
    if (l0 < 1e-4f || l1 < 1e-4f) return false;
    Vector2 far = corners[0] + e0 + e1;
    out.rectangle = std::fabs(Vector2::Dot(e0, e1)) <= 1e-3f * l0 * l1 &&
                    (far - corners[2]).sqrMagnitude() <= 0.01f;
    if (!out.rectangle) return true;
    float cross = e0.x * e1.y - e0.y * e1.x;
    Vector2 centre = (corners[0] + corners[2]) * 0.5f;
    out.dst = {centre.x - l0 * 0.5f, (targetH - centre.y) - l1 * 0.5f, l0, l1};
    out.angle = -std::atan2(e0.y, e0.x) * 180.0 / 3.14159265358979323846;
    if (upright) {
        out.angle = 0.0;
        cross = 1.0f;  // a mirrored round picture is the same picture
    }
    out.mirrored = cross < 0;
    // Snapping unrotated quads to whole pixels keeps a row of sprites from shimmering.
    if (std::fabs(out.angle) < 1e-3) {
        SDL_FRect& d = out.dst;
        d.x = std::round(d.x);
        d.y = std::round(d.y);
        d.w = std::round(centre.x + l0 * 0.5f) - d.x;
        d.h = std::round((targetH - centre.y) + l1 * 0.5f) - d.y;
        out.plain = cross > 0;
    }
    return true;
}

}  // namespace

std::shared_ptr<Texture> RenderDevice::DrawnPicture(const std::shared_ptr<Texture>& texture,
                                                    const RectInt& src, const Vector2 corners[4],
                                                    bool upright, int targetHeight) const {
    Placement at;
    if (!software_ || !texture || !Place(corners, upright, targetHeight, at) || !at.plain)
        return texture;
    // The whole picture, scaled by the copy: painted at the size it covers instead, when it
    // can be (a smooth pattern), it is copied pixel for pixel. A picture far larger than any
    // target (a camera zoomed right in) is scaled as before rather than painted huge.
    const int w = static_cast<int>(at.dst.w), h = static_cast<int>(at.dst.h);
    if (src.x != 0 || src.y != 0 || src.w != texture->width() || src.h != texture->height() ||
        w > 4096 || h > 4096)
        return texture;
    std::shared_ptr<Texture> exact = texture->PaintedAt(w, h);
    return exact ? exact : texture;
}

void RenderDevice::DrawQuad(const std::shared_ptr<Texture>& texture, const RectInt& src,
                            const Vector2 corners[4], Color tint, bool upright) {
    if (!texture || src.w <= 0 || src.h <= 0 || tint.a <= 0.0f) return;
    Placement at;
    if (!Place(corners, upright, targetH_, at)) return;
    if (!at.rectangle) {
        float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        float u0 = src.x / tw, u1 = (src.x + src.w) / tw, v0 = src.y / th,
              v1 = (src.y + src.h) / th;
        std::vector<ScreenVertex> v = {{corners[0], tint, {u0, v1}},
                                       {corners[1], tint, {u1, v1}},
                                       {corners[2], tint, {u1, v0}},
                                       {corners[3], tint, {u0, v0}}};
        static const std::vector<int> idx = {0, 1, 2, 0, 2, 3};
        DrawTriangles(texture, v, idx);
        return;
    }
    std::shared_ptr<Texture> drawn = DrawnPicture(texture, src, corners, upright, targetH_);
    Upload* up = Prepare(drawn);
    if (!up) return;
    SDL_Texture* tex = up->texture;
    SDL_Rect s{src.x, src.y, src.w, src.h};
    if (drawn != texture) s = {0, 0, drawn->width(), drawn->height()};
    SDL_SetTextureColorMod(tex, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(tex, tint.A8());
    SetCopies(*up, software_ && up->opaque && tint.A8() == 255);
    if (at.plain) {
        SDL_RenderCopyF(renderer_, tex, &s, &at.dst);
        return;
    }
    SDL_RenderCopyExF(renderer_, tex, &s, &at.dst, at.angle, nullptr,
                      at.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void RenderDevice::DrawTriangles(const std::shared_ptr<Texture>& texture,
                                 const std::vector<ScreenVertex>& vertices,
                                 const std::vector<int>& indices) {
    if (vertices.empty() || indices.empty()) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        Upload* up = Prepare(texture);
        if (!up) return;
        tex = up->texture;
        // Triangles keep blending: their edges cut across the picture's pixels.
        SetCopies(*up, false);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    std::vector<SDL_Vertex> sv(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ScreenVertex& in = vertices[i];
        sv[i].position = {in.position.x, targetH_ - in.position.y};
        sv[i].color = ToSdl(in.color);
        sv[i].tex_coord = {in.uv.x, in.uv.y};
    }
    SDL_RenderGeometry(renderer_, tex, sv.data(), static_cast<int>(sv.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void RenderDevice::FillRect(const ScreenRect& r, Color c) {
    // SDL wants the top edge, which is y + h before the flip.
    SDL_FRect f{r.x, targetH_ - (r.y + r.h), r.w, r.h};
    SDL_SetRenderDrawColor(renderer_, c.R8(), c.G8(), c.B8(), c.A8());
    SDL_RenderFillRectF(renderer_, &f);
}

std::shared_ptr<Texture> RenderDevice::ReadPixels(std::optional<ScreenRect> rect,
                                                  std::shared_ptr<Texture> into) {
    SDL_Rect r{0, 0, targetW_, targetH_};
    if (rect) {
        r.x = static_cast<int>(rect->x);
        r.w = static_cast<int>(rect->w);
        r.h = static_cast<int>(rect->h);
        r.y = targetH_ - static_cast<int>(rect->y) - r.h;
    }
    SDL_Rect full{0, 0, targetW_, targetH_};
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&r, &full, &clipped)) return nullptr;
    std::shared_ptr<Texture> out = into && into->width() == clipped.w && into->height() == clipped.h
                                       ? std::move(into)
                                       : Texture::Create(clipped.w, clipped.h);
    // A render texture is in the upload format: read as it is and swapped here when that is
    // cheaper than SDL's conversion.
    const bool swap =
        currentTarget_ && SwapsFirstAndThirdBytes(uploadFormat_, SDL_PIXELFORMAT_RGBA32);
    const uint32_t format = swap ? uploadFormat_ : uint32_t{SDL_PIXELFORMAT_RGBA32};
    if (SDL_RenderReadPixels(renderer_, &clipped, format, out->data(), out->pitch()) != 0) {
        Log::Error(std::string("cannot read the picture back: ") + SDL_GetError());
        return nullptr;
    }
    if (swap)
        SwapFirstAndThirdBytes(out->data(), out->data(),
                               static_cast<size_t>(clipped.w) * static_cast<size_t>(clipped.h));
    out->MarkDirty();
    return out;
}

void RenderDevice::Collect() {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
    // The target being drawn into cannot expire here, because currentTarget_ holds a strong
    // reference to it.
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.source.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
