#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// A rectangle in an element's own space: the origin is the element's pivot.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Layout of a UI element inside its parent's rectangle, in canvas units (a screen canvas has
// 1080 x 1920 of them in portrait, scaled to the window). The anchors are fractions of the
// parent's rectangle; where they coincide the element has the fixed size sizeDelta, where they
// spread it stretches with the parent (sizeDelta then adds to the spread). anchoredPosition
// places the pivot relative to the anchors' reference point.
//
// The layout writes the element's local position into its Transform; moving the Transform
// directly is kept too (it shifts anchoredPosition), and the Transform's scale and rotation
// apply around the pivot, which is how animations pop and pulse elements.
class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 anchoredPosition{0.0f, 0.0f};

    // The rectangle of the last layout, relative to the pivot.
    Rect rect() const { return rect_; }

    // Shorthands for common set-ups.
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent, inset by the given margins (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Fixed size at one anchor point of the parent (for example {0.5, 1} for top centre),
    // with the pivot at the same point.
    void Place(Vector2 anchor, Vector2 size, Vector2 position = {0, 0});

    // Computes the rectangle from the parent's and writes the local position. Called by the
    // canvas every frame, parents before children.
    void ApplyLayout(const Rect& parentRect);

    // Sets the rectangle directly, for a canvas root that has no parent rectangle.
    void SetRect(const Rect& r) { rect_ = r; }

    // Corners in world space (screen pixels for a screen canvas): bottom-left, bottom-right,
    // top-right, top-left.
    void GetWorldCorners(Vector3 out[4]) const;
    // A world point (screen pixels for a screen canvas) inside the rectangle.
    bool ContainsWorldPoint(Vector3 point) const;

  private:
    Rect rect_;
    Vector2 lastWritten_;
    bool written_ = false;
};

}  // namespace engine
