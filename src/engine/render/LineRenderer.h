#pragma once
#include <algorithm>
#include <future>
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
    // Room for `count` points, so that growing to them later allocates nothing.
    void ReservePositions(int count) {
        positions_.reserve(static_cast<size_t>(std::max(0, count)));
    }
    Vector3 GetPosition(int index) const;
    // Out-of-range indices are ignored.
    void SetPosition(int index, Vector3 position);
    void SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }
    const std::vector<Vector3>& positions() const { return positions_; }

    void Draw(DrawContext& ctx) override;
    void PaintAhead(const DrawContext& ctx) const override;
    Vector3 SortPoint() const override;

  private:
    // The strip as triangles on the target ctx draws into; false when nothing of it shows.
    bool BuildStrip(const DrawContext& ctx, std::vector<ScreenVertex>& verts,
                    std::vector<int>& indices) const;
    // Draws the strip from a picture of it made when it last changed; false when the strip
    // must be drawn as triangles this frame (it changed, or it has a texture).
    bool DrawCached(RenderDevice& device);
    // The picture of the strip (verts_) over `area` of the target, drawn by the device onto a
    // canvas of its own and read back.
    std::shared_ptr<Texture> DrawnByDevice(RenderDevice& device, const RectInt& area);

    std::vector<Vector3> positions_;
    // Scratch kept between frames so that a line drawn every frame does not allocate
    // (mutable: painting ahead builds the strip in it too).
    mutable std::vector<ScreenVertex> verts_;
    mutable std::vector<int> indices_;
    // A strip that looks the same two frames running (the path) is drawn once into a picture,
    // which is then copied: a software renderer fills hundreds of thin triangles slowly. On
    // the software renderer our own filler makes that picture, and painting ahead starts it
    // early on another thread (mutable: painting ahead fills it in).
    struct Cache {
        std::vector<ScreenVertex> verts;
        std::vector<int> indices;
        int targetW = -1, targetH = -1;
        bool made = false;  // picture made (null picture: nothing of the strip is on the target)
        std::shared_ptr<Texture> picture;
        int x0 = 0, y0 = 0;  // where the picture's bottom-left corner goes
        // The picture painted ahead (shared, so that a copy of the strip keeps it too). Its
        // last holder dropping it while it is painted waits for the painting.
        std::shared_future<std::shared_ptr<Texture>> painting;
        // Drops the picture, keeping the lists' room: a strip that moves every frame copies
        // its vertices in here every frame without allocating.
        void Forget() {
            made = false;
            picture.reset();
            painting = {};
        }
    };
    mutable Cache cache_;
};

}  // namespace engine
