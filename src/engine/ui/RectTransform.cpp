/*
 * Turns anchors, pivot and sizes into a rectangle around the pivot and a local position on the
 * Transform. ApplyLayout stores both results; GetWorldCorners and ContainsWorldPoint then read the
 * stored rectangle through the Transform's current placement, so a layout or SetRect has to come
 * first.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Transform.h"

namespace engine {

// With left 10 and right 30 in a parent 100 wide, sizeDelta.x is -40 and anchoredPosition.x is
// -10: the element is 60 wide and its centre sits 10 left of the parent's.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectTransform::Place(Vector2 anchor, Vector2 size, Vector2 position) {
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

void RectTransform::ApplyLayout(const Rect& parent) {
    Vector3 current = transform->localPosition();
    // Someone moved the Transform since the last layout: keep that move.
    if (written_ && (current.x != lastWritten_.x || current.y != lastWritten_.y)) {
        anchoredPosition += Vector2{current.x - lastWritten_.x, current.y - lastWritten_.y};
    }
    Vector2 spread = anchorMax - anchorMin;
    Vector2 size{parent.width * spread.x + sizeDelta.x, parent.height * spread.y + sizeDelta.y};
    Vector2 ref{parent.x + parent.width * (anchorMin.x + spread.x * pivot.x),
                parent.y + parent.height * (anchorMin.y + spread.y * pivot.y)};
    Vector2 local = ref + anchoredPosition;
    transform->SetLocalPosition({local.x, local.y, current.z});
    lastWritten_ = local;
    // Before the first layout there is no written position to compare with, so a position set on
    // the Transform earlier is replaced, not added to anchoredPosition.
    written_ = true;
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    out[0] = transform->TransformPoint({rect_.xMin(), rect_.yMin(), 0});
    out[1] = transform->TransformPoint({rect_.xMax(), rect_.yMin(), 0});
    out[2] = transform->TransformPoint({rect_.xMax(), rect_.yMax(), 0});
    out[3] = transform->TransformPoint({rect_.xMin(), rect_.yMax(), 0});
}

bool RectTransform::ContainsWorldPoint(Vector3 point) const {
    Vector3 s = transform->lossyScale();
    // A collapsed element (popping in from scale zero) has no area to hit.
    if (s.x == 0.0f || s.y == 0.0f) return false;
    Vector3 local = transform->InverseTransformPoint(point);
    return rect_.Contains({local.x, local.y});
}

}  // namespace engine
