#pragma once
#include <optional>

#include "engine/math/Vector3.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;
class FontLibrary;
class World;

// What a drawable needs while it draws: the device, the camera it is seen through (null for
// the screen-space overlay, whose world units are screen pixels) and the fonts.
struct DrawContext {
    RenderDevice* device = nullptr;
    const Camera* camera = nullptr;
    FontLibrary* fonts = nullptr;

    // A world point on the target in screen pixels (bottom-left origin); z is the view
    // distance (0 for the overlay).
    Vector3 Project(Vector3 world) const;
    // False for a point at or behind the camera's near plane: such geometry is not drawn.
    bool InFront(Vector3 world) const;
};

// Base of everything a camera or the overlay draws. Sorted back to front by sortingLayer,
// then sortingOrder, then distance from the camera (farther first), then creation order.
// Subclasses that override OnEnable/OnDisable must call these, which add and remove the
// component with the world's Renderer (add the Renderer to the world before the scene).
class RenderComponent : public Component {
  public:
    int sortingLayer = 0;
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

    virtual void Draw(DrawContext& ctx) = 0;
    // Drawn after every camera, in screen pixels, by sortingOrder (screen-space canvases).
    virtual bool IsScreenOverlay() const { return false; }
    // Starts painting, on another thread, the built-in pictures this would draw now through
    // `ctx` (see Texture::PaintAhead), for a frame that will be drawn later.
    virtual void PaintAhead(const DrawContext& ctx) const { (void)ctx; }
    // The point whose distance from the camera orders this drawable among its peers.
    virtual Vector3 SortPoint() const;
};

}  // namespace engine
