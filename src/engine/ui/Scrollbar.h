#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A vertical bar whose handle shows where a scroll view is: value 1 = top, 0 = bottom, size
// = the visible fraction of the content. Dragging the handle moves the view.
class Scrollbar : public Component, public DragHandler {
  public:
    Ref<RectTransform> handleRect;
    float value = 1.0f;
    float size = 0.2f;

    bool dragging() const { return dragging_; }

    // Places the handle inside the bar's rectangle (called by the scroll view each frame).
    void UpdateHandle();

    void OnBeginDrag(Vector2 pressPosition, Vector2 position) override;
    void OnDrag(Vector2 position) override;
    void OnEndDrag(Vector2 position) override;

  private:
    float ValueAt(Vector2 screen) const;
    bool dragging_ = false;
    float grabOffset_ = 0.0f;
};

}  // namespace engine
