#pragma once
#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite on the object's x-y plane, at any rotation and scale. Seen through a
// perspective camera (or turned about y) the sprite is a projected quad, so a card turning on
// its vertical axis foreshortens as it should.
class SpriteRenderer : public RenderComponent {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    // Optional; its colour multiplies `color`. Its main texture is drawn whole when no sprite
    // is set.
    std::shared_ptr<Material> material;
    bool flipX = false;
    bool flipY = false;

    // World-space axis-aligned box of the drawn quad after rotation and scale (zero size at the
    // object's position when there is nothing to draw).
    Bounds bounds() const;
    // The quad's corners in world space: bottom-left, bottom-right, top-right, top-left.
    bool WorldCorners(Vector3 out[4]) const;

    void Draw(DrawContext& ctx) override;
    void PaintAhead(const DrawContext& ctx) const override;

  private:
    bool LocalQuad(Vector2& min, Vector2& max) const;
    // The quad's corners projected through ctx (x, y in target pixels, z the view distance),
    // in the order the texture's corners land on; false when it shows nowhere on a target
    // of that size or crosses the near plane.
    bool ScreenCorners(const DrawContext& ctx, int targetW, int targetH, Vector3 s[4],
                       Vector3 w[4]) const;
    // Drawn as one flat quad (else as a grid of projected cells).
    static bool Flat(const DrawContext& ctx, const Vector3 s[4]);
    std::shared_ptr<Texture> DrawnTexture(RectInt& src) const;
};

}  // namespace engine
