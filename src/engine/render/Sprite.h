#pragma once
#include <memory>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"

namespace engine {

// A rectangle of pixels, x and y from the texture's top-left corner.
struct RectInt {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const RectInt&) const = default;
};

// Edges of a sprite that keep their size when a UI image is stretched in Sliced mode, in
// pixels of the sprite.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

// A picture cut from a texture. Its size in world units is rect / pixelsPerUnit; the pivot
// (0..1 from the rect's bottom-left, y up) is the point that sits at the object's position.
struct Sprite {
    std::shared_ptr<Texture> texture;
    RectInt rect;
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;
    std::string name;
    SpriteBorder border;
    // The picture looks the same turned any way about its centre (a round ball drawn by the
    // game): renderers draw it unturned, which is far cheaper on a software renderer. Leave it
    // false for any picture that may not be round, such as one a player supplies.
    bool upright = false;

    // The whole texture. A pixelsPerUnit of zero or less falls back to 100.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                          float pixelsPerUnit = 100.0f,
                                          Vector2 pivot = {0.5f, 0.5f});
    // A part of the texture (clamped to it).
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, RectInt rect,
                                          float pixelsPerUnit = 100.0f,
                                          Vector2 pivot = {0.5f, 0.5f});

    // Size in world units at scale 1.
    Vector2 worldSize() const;
};

}  // namespace engine
