#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// A vertex in screen pixels: origin at the bottom-left of the current target, y up.
struct ScreenVertex {
    Vector2 position;
    Color color = Color::white();
    Vector2 uv;  // 0..1 across the whole texture, v = 0 at its top row
    constexpr bool operator==(const ScreenVertex&) const = default;
};

// A clip rectangle in screen pixels (bottom-left origin).
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    ScreenRect Intersect(const ScreenRect& o) const;
};

// Draws on one SDL renderer: the window's accelerated renderer or the software renderer of a
// headless run; the same calls work on both. Owns the uploaded copies of textures (keyed by
// texture id, re-uploaded when a texture's version changes, freed when the texture is gone)
// and the device side of render textures. Coordinates given to it are screen pixels with a
// bottom-left origin; it flips them into SDL's top-left space.
class RenderDevice {
  public:
    // Does not take ownership of the renderer.
    explicit RenderDevice(SDL_Renderer* renderer);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    // SDL's own software renderer (headless runs, a window without a usable GPU): every pixel
    // is filled by the CPU, so the cheap ways of drawing below are taken on it.
    bool software() const { return software_; }
    // Size of the screen output in pixels (not of the current target).
    int outputWidth() const;
    int outputHeight() const;
    // Size of the current target.
    int targetWidth() const { return targetW_; }
    int targetHeight() const { return targetH_; }

    // Null draws on the screen.
    void SetTarget(const std::shared_ptr<RenderTexture>& target);
    // What is drawn into now (null: the output) and the clip in force, so that a drawing made
    // in the middle of another can put both back.
    const std::shared_ptr<RenderTexture>& target() const { return currentTarget_; }
    const std::optional<ScreenRect>& clip() const { return clip_; }
    void Clear(Color c);
    void SetClip(std::optional<ScreenRect> clip);

    // A textured quad given by its corners bottom-left, bottom-right, top-right, top-left of
    // the source rectangle. Rectangles (rotated or not) go through SDL's copy, which filters
    // smoothly on every backend; other shapes become two triangles. `upright`: the picture
    // looks the same turned any way about its centre (a round ball), so a turned rectangle is
    // drawn unturned at the same place and size; a software renderer turns a copy pixel by
    // pixel, which costs many times a plain copy.
    void DrawQuad(const std::shared_ptr<Texture>& texture, const RectInt& src,
                  const Vector2 corners[4], Color tint, bool upright = false);
    // The picture DrawQuad draws for these arguments on a target `targetHeight` pixels high:
    // `texture` itself, or on the software renderer, for a whole scalable picture drawn
    // unturned, that picture painted at the size it covers (Texture::PaintedAt), so that it
    // is copied unscaled. Painting it ahead is then painting the right one.
    std::shared_ptr<Texture> DrawnPicture(const std::shared_ptr<Texture>& texture,
                                          const RectInt& src, const Vector2 corners[4],
                                          bool upright, int targetHeight) const;
    // Triangles; a null texture fills with the vertex colours.
    void DrawTriangles(const std::shared_ptr<Texture>& texture,
                       const std::vector<ScreenVertex>& vertices, const std::vector<int>& indices);
    void FillRect(const ScreenRect& r, Color c);

    // Pixels of the current target (the whole target when rect is empty): into `into` when it
    // has the size read (a picture made ready ahead, see Texture::CreateAhead), else into a
    // new texture.
    std::shared_ptr<Texture> ReadPixels(std::optional<ScreenRect> rect = std::nullopt,
                                        std::shared_ptr<Texture> into = nullptr);

    // Whether the uploaded copy of `texture` has every alpha at 255 (false before its first
    // upload): drawn at full alpha on the software renderer, such a picture is copied, not
    // blended.
    bool UploadedOpaque(const Texture& texture) const;

    // Frees uploads whose textures no longer exist. Call once a frame.
    void Collect();
    size_t uploadedCount() const { return uploads_.size(); }

  private:
    struct Upload {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int w = 0, h = 0;
        bool smooth = true;
        // Every pixel of the uploaded version has alpha 255.
        bool opaque = false;
        // The texture is set to be copied without blending (see DrawQuad).
        bool copies = false;
    };
    struct Target {
        std::weak_ptr<RenderTexture> source;
        SDL_Texture* texture = nullptr;
    };
    Upload* Prepare(const std::shared_ptr<Texture>& texture);
    // Blending an opaque picture drawn at full alpha gives its own pixels: the software
    // renderer then copies them (a plain copy, or SDL's direct scaled one) instead of
    // blending each pixel.
    void SetCopies(Upload& u, bool copies);
    void ApplyClip();

    SDL_Renderer* renderer_;
    bool software_ = false;
    // The pixel format uploads are made in: the renderer's own when it takes one with alpha,
    // so that drawing never converts pixels on the way (the software renderer blends its own
    // format far faster than any other).
    uint32_t uploadFormat_;
    std::vector<uint8_t> convertScratch_;
    std::unordered_map<uint64_t, Upload> uploads_;
    std::unordered_map<uint64_t, Target> targets_;
    std::shared_ptr<RenderTexture> currentTarget_;
    int targetW_ = 0, targetH_ = 0;
    std::optional<ScreenRect> clip_;
};

}  // namespace engine
