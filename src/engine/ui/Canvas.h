#pragma once
#include <functional>
#include <optional>

#include "engine/event/FunctionRef.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderComponent.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;

// The root of a UI tree.
//
// Screen space (the default): drawn over every camera, sorted by sortingOrder. The canvas
// scales a 1080 x 1920 reference (portrait) to the screen, matching width and height by
// matchWidthOrHeight (0 = width, 1 = height, between = a logarithmic blend), or with `expand`
// by the smaller of the two, so the whole reference fits on any shape. It places its
// own Transform so that world space below it is screen pixels (bottom-left origin).
//
// World space: a panel in the world seen through the cameras, such as a score that rises and
// fades where a match happened. Its size in canvas units is its RectTransform's sizeDelta and
// its Transform's scale maps canvas units to world units.
class Canvas : public RenderComponent {
  public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    bool expand = false;

    // Canvas units to screen pixels (screen space), from the current screen size.
    float scaleFactor() const;
    // The root rectangle in canvas units.
    Rect rootRect() const;
    // True for a canvas nested in another: the outer one lays it out and draws it.
    bool nested() const;

    // Lays out every element below (parents first); Draw and the pointer routing call it.
    void Layout();

    // Visits the active graphics below in drawing order with the opacity, the clip and
    // whether the pointer may hit them (canvas groups' blocksRaycasts).
    struct Visit {
        Graphic* graphic;
        float alpha;
        std::optional<ScreenRect> clip;
        bool blocksRaycasts;
    };
    void ForEachGraphic(FunctionRef<void(const Visit&)> fn) const;

    void Draw(DrawContext& ctx) override;
    bool IsScreenOverlay() const override { return renderMode == RenderMode::ScreenSpaceOverlay; }

  private:
    void LayoutChildren(Transform* t, const Rect& parentRect);
};

}  // namespace engine
