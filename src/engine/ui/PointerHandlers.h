#pragma once
#include "engine/math/Vector3.h"

namespace engine {

// Implemented by components that follow a drag once the pointer has travelled past the drag
// threshold (scroll views, scroll bars). Positions are screen pixels.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(Vector2 pressPosition, Vector2 position) = 0;
    virtual void OnDrag(Vector2 position) = 0;
    virtual void OnEndDrag(Vector2 position) = 0;
    // Mouse wheel over the element, in notches (positive = away from the user).
    virtual void OnScroll(float /*notches*/) {}
};

}  // namespace engine
