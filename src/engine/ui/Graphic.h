#pragma once
#include <optional>

#include "engine/math/Color.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;
class Outline;

// What a UI element needs while it draws.
struct UIDrawContext {
    DrawContext* draw = nullptr;
    float alpha = 1.0f;              // product of the canvas groups above
    std::optional<ScreenRect> clip;  // from the masks above
    float pixelsPerUnit = 1.0f;      // screen pixels per canvas unit (for text raster)

    Vector2 Project(Vector3 world) const { return draw->Project(world).xy(); }
};

// Base of the visible UI elements (Image, Text). Drawn by their canvas in hierarchy order,
// parents before children, siblings in order; the last drawn is the topmost for the pointer.
class Graphic : public Component {
  public:
    Color color = Color::white();
    // Takes part in pointer hits (a label on a button usually does not need to).
    bool raycastTarget = true;

    // Multiplies `color` while drawing; set by a Button's colour transition.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    RectTransform* rectTransform() const;
    virtual void DrawUI(UIDrawContext& ctx) = 0;

  protected:
    // Final colour of this element for the current draw.
    Color DrawColor(const UIDrawContext& ctx) const;
    // Draws `src` of `texture` over the local rectangle (xMin, yMin, xMax, yMax), with the
    // object's outline first when it has one.
    void DrawLocalQuad(UIDrawContext& ctx, const std::shared_ptr<Texture>& texture,
                       const RectInt& src, float x0, float y0, float x1, float y1, Color c,
                       const Outline* outline) const;
    // A white texture for untextured elements.
    static std::shared_ptr<Texture> White();

  private:
    Color tint_ = Color::white();
};

}  // namespace engine
