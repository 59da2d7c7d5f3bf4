#pragma once
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/RenderDevice.h"

namespace engine {

// A strip through a list of points, drawn as triangles with a one-pixel soft edge. Width and
// colour run from the start values to the end values along the strip's length. Sharp bends
// get a rounded join, gentle ones a mitred one, so a finely sampled curve looks smooth.
class LineRenderer : public RenderComponent {
  public:
    // Points in world space, or in the object's local space when useWorldSpace is false.
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    // Optional; its colour multiplies the vertex colours.
    std::shared_ptr<Material> material;
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are placed at the origin; extra ones are dropped.
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;
    // Out-of-range indices are ignored.
    void SetPosition(int index, Vector3 position);
    void SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }
    const std::vector<Vector3>& positions() const { return positions_; }

    void Draw(DrawContext& ctx) override;
    void PaintAhead() const override;
    Vector3 SortPoint() const override;

  private:
    // Draws the strip from a picture of it made when it last changed; false when the strip
    // must be drawn as triangles this frame (it changed, or it has a texture).
    bool DrawCached(RenderDevice& device);

    std::vector<Vector3> positions_;
    // Scratch kept between frames so that a line drawn every frame does not allocate.
    std::vector<ScreenVertex> verts_;
    std::vector<int> indices_;
    // A strip that looks the same two frames running (the path) is drawn once into a picture,
    // which is then copied: a software renderer fills hundreds of thin triangles slowly.
    struct Cache {
        std::vector<ScreenVertex> verts;
        std::vector<int> indices;
        int targetW = -1, targetH = -1;
        bool made = false;  // picture made (null picture: nothing of the strip is on the target)
        std::shared_ptr<Texture> picture;
        int x0 = 0, y0 = 0;  // where the picture's bottom-left corner goes
    } cache_;
};

}  // namespace engine
