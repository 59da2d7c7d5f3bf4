#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

// A vertical scroll view: its content moves inside the viewport by dragging (with inertia
// and an elastic edge) and by the mouse wheel. verticalNormalizedPosition is 1 at the top of
// the content and 0 at the bottom; a linked scroll bar shows it and can drive it. Give the
// viewport a RectMask2D to clip the content.
class ScrollRect : public Component, public DragHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's own rectangle when none
    Ref<Scrollbar> verticalScrollbar;
    bool vertical = true;
    bool horizontal = false;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 60.0f;  // canvas units per wheel notch

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity_ = 0.0f; }

    void OnBeginDrag(Vector2 pressPosition, Vector2 position) override;
    void OnDrag(Vector2 position) override;
    void OnEndDrag(Vector2 position) override;
    void OnScroll(float notches) override;

    void LateUpdate() override;

  private:
    struct Span {
        float viewMin, viewMax, contentMin, contentMax;
    };
    // Vertical extents of the viewport and the content in the content's parent space.
    bool Measure(Span& s) const;
    // How far the content must move (up +) to be back within bounds, for a content offset.
    float Overshoot(const Span& s, float delta) const;
    float LocalY(Vector2 screen) const;
    void SyncScrollbar();

    bool dragging_ = false;
    float dragStartPointer_ = 0.0f;
    float dragStartContent_ = 0.0f;
    float velocity_ = 0.0f;
    float previousY_ = 0.0f;
    float elasticVelocity_ = 0.0f;
};

}  // namespace engine
