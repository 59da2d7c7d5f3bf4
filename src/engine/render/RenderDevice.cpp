/*
 * Turns quads, triangles, fills and clips given in bottom-left pixels into SDL calls, flipping y
 * against the current target's height. Textured drawing goes through Prepare, which creates or
 * refreshes the SDL copy just before it is used. SetTarget creates the SDL side of a render
 * texture on first use and drops the clip, so a clip has to be set after it. Both tables hold weak
 * references to their sources, so copies of vanished ones stay allocated until Collect runs; the
 * destructor frees whatever remains.
 */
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
// Takes the first format in the renderer's own list that has 32 bits with alpha, and falls back to
// RGBA32 when none matches or the query fails.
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
}  // namespace

RenderDevice::RenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer), uploadFormat_(UploadFormatFor(renderer)) {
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

SDL_Texture* RenderDevice::Prepare(const std::shared_ptr<Texture>& texture) {
    if (!texture) return nullptr;
    // A deferred picture is made before the upload table is touched: its maker may draw on
    // this device (a level's picture does), which adds to the table under a held entry.
    if (!texture->ready()) texture->data();
    Upload& u = uploads_[texture->id()];
    // An SDL texture cannot change size, so a resized source gets a new one.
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
        u.smooth = !texture->smooth;  // forces the scale mode below
    }
    if (u.version != texture->version()) {
        if (uploadFormat_ == SDL_PIXELFORMAT_RGBA32) {
            SDL_UpdateTexture(u.texture, nullptr, texture->data(), texture->pitch());
        } else {
            // Every format UploadFormatFor can return has four bytes per pixel, like the source,
            // so the source pitch serves for the converted rows too.
            convertScratch_.resize(static_cast<size_t>(texture->pitch()) * texture->height());
            SDL_ConvertPixels(texture->width(), texture->height(), SDL_PIXELFORMAT_RGBA32,
                              texture->data(), texture->pitch(), uploadFormat_,
                              convertScratch_.data(), texture->pitch());
            SDL_UpdateTexture(u.texture, nullptr, convertScratch_.data(), texture->pitch());
        }
        u.version = texture->version();
    }
    if (u.smooth != texture->smooth) {
        SDL_SetTextureScaleMode(u.texture,
                                texture->smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        u.smooth = texture->smooth;
    }
    return u.texture;
}

void RenderDevice::DrawQuad(const std::shared_ptr<Texture>& texture, const RectInt& src,
                            const Vector2 corners[4], Color tint, bool upright) {
    SDL_Texture* tex = Prepare(texture);
    if (!tex || src.w <= 0 || src.h <= 0 || tint.a <= 0.0f) return;
    // e0 is the bottom edge and e1 the left edge; their lengths become the drawn width and height.
    Vector2 e0 = corners[1] - corners[0];
    Vector2 e1 = corners[3] - corners[0];
    float l0 = e0.magnitude(), l1 = e1.magnitude();
    if (l0 < 1e-4f || l1 < 1e-4f) return;
    Vector2 far = corners[0] + e0 + e1;
    // A rectangle needs perpendicular edges (cosine within 0.001) and a fourth corner within 0.1
    // pixel of where the two edges put it. Anything else falls through to triangles.
    bool rectangle = std::fabs(Vector2::Dot(e0, e1)) <= 1e-3f * l0 * l1 &&
                     (far - corners[2]).sqrMagnitude() <= 0.01f;
    if (rectangle) {
        float cross = e0.x * e1.y - e0.y * e1.x;
        Vector2 centre = (corners[0] + corners[2]) * 0.5f;
        SDL_FRect dst{centre.x - l0 * 0.5f, (targetH_ - centre.y) - l1 * 0.5f, l0, l1};
        // SDL turns clockwise in its y-down space, hence the minus: a bottom edge pointing
        // straight up, e0 = (0, 1), gives -90.
        double angle = -std::atan2(e0.y, e0.x) * 180.0 / 3.14159265358979323846;
        if (upright) {
            angle = 0.0;
            cross = 1.0f;  // a mirrored round picture is the same picture
        }
        SDL_Rect s{src.x, src.y, src.w, src.h};
        SDL_SetTextureColorMod(tex, tint.R8(), tint.G8(), tint.B8());
        SDL_SetTextureAlphaMod(tex, tint.A8());
        // Snapping unrotated quads to whole pixels keeps a row of sprites from shimmering.
        if (std::fabs(angle) < 1e-3) {
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
            // The far edge is rounded, not the width, so quads sharing an edge still meet: a span
            // of 0.4 to 10.6 becomes 0 to 11.
            dst.w = std::round(centre.x + l0 * 0.5f) - dst.x;
            dst.h = std::round((targetH_ - centre.y) + l1 * 0.5f) - dst.y;
            if (cross > 0) {
                SDL_RenderCopyF(renderer_, tex, &s, &dst);
                return;
            }
        }
        // A negative cross product means the corners run clockwise, a mirrored quad. Mirrored left
        // to right, e0 points left, so the angle is -180; half a turn plus a vertical flip is
        // exactly a horizontal mirror.
        SDL_RenderCopyExF(renderer_, tex, &s, &dst, angle, nullptr,
                          cross < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return;
    }
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // Source pixels become fractions of the texture: x = 32, w = 32 in a width of 128 gives u from
    // 0.25 to 0.5. The bottom corners take v1, as v grows downward.
    float u0 = src.x / tw, u1 = (src.x + src.w) / tw, v0 = src.y / th, v1 = (src.y + src.h) / th;
    std::vector<ScreenVertex> v = {{corners[0], tint, {u0, v1}},
                                   {corners[1], tint, {u1, v1}},
                                   {corners[2], tint, {u1, v0}},
                                   {corners[3], tint, {u0, v0}}};
    static const std::vector<int> idx = {0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, v, idx);
}

void RenderDevice::DrawTriangles(const std::shared_ptr<Texture>& texture,
                                 const std::vector<ScreenVertex>& vertices,
                                 const std::vector<int>& indices) {
    if (vertices.empty() || indices.empty()) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = Prepare(texture);
        // A failed upload draws nothing; passing the null on would fill the triangles with plain
        // vertex colours.
        if (!tex) return;
        // DrawQuad leaves its last tint set on the shared SDL texture, so it is reset to white
        // here, where the vertices carry the colours.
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

std::shared_ptr<Texture> RenderDevice::ReadPixels(std::optional<ScreenRect> rect) {
    SDL_Rect r{0, 0, targetW_, targetH_};
    if (rect) {
        r.x = static_cast<int>(rect->x);
        r.w = static_cast<int>(rect->w);
        r.h = static_cast<int>(rect->h);
        // Flips to the top row: on a target 100 high, y = 10 and h = 20 give 70.
        r.y = targetH_ - static_cast<int>(rect->y) - r.h;
    }
    SDL_Rect full{0, 0, targetW_, targetH_};
    SDL_Rect clipped;
    // A rectangle partly off the target yields a smaller texture than asked for, and one wholly
    // outside yields null, so callers must check both the result and its size.
    if (!SDL_IntersectRect(&r, &full, &clipped)) return nullptr;
    auto out = Texture::Create(clipped.w, clipped.h);
    if (SDL_RenderReadPixels(renderer_, &clipped, SDL_PIXELFORMAT_RGBA32, out->data(),
                             out->pitch()) != 0) {
        Log::Error(std::string("cannot read the picture back: ") + SDL_GetError());
        return nullptr;
    }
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
