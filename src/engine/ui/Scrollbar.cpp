/*
 * Converts between a pointer position and a scroll value, allowing for the handle's own length.
 * The drag methods only change value; the owning scroll view reads it while dragging() is true and
 * otherwise writes value and size and calls UpdateHandle.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"

namespace engine {

void Scrollbar::UpdateHandle() {
    value = Mathf::Clamp01(value);
    size = Mathf::Clamp01(size);
    if (!handleRect) return;
    // The handle travels only the part it does not cover: value 0.5 and size 0.2 give anchors from
    // 0.4 to 0.6.
    float lo = value * (1.0f - size);
    handleRect->anchorMin = {0.0f, lo};
    handleRect->anchorMax = {1.0f, lo + size};
    handleRect->sizeDelta = {0.0f, 0.0f};
    handleRect->anchoredPosition = {0.0f, 0.0f};
}

float Scrollbar::ValueAt(Vector2 screen) const {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return value;
    Rect r = rt->rect();
    Vector3 local = transform->InverseTransformPoint({screen.x, screen.y, 0});
    float track = r.height * (1.0f - size);
    // A handle as long as the bar has nowhere to go, and dividing by track would fail.
    if (track <= 0.0f) return value;
    // The handle's centre follows the pointer.
    float centre = local.y - r.yMin() - grabOffset_ - r.height * size * 0.5f;
    return Mathf::Clamp01(centre / track);
}

void Scrollbar::OnBeginDrag(Vector2 pressPosition, Vector2 position) {
    dragging_ = true;
    grabOffset_ = 0.0f;
    // Keep the grab point on the handle where it was taken.
    RectTransform* rt = GetComponent<RectTransform>();
    if (rt) {
        Rect r = rt->rect();
        Vector3 local = transform->InverseTransformPoint({pressPosition.x, pressPosition.y, 0});
        float handleCentre = r.yMin() + r.height * (value * (1.0f - size) + size * 0.5f);
        float off = local.y - handleCentre;
        // A press beside the handle keeps offset 0, so the value jumps as if the handle were
        // centred on the pointer.
        if (std::fabs(off) <= r.height * size * 0.5f) grabOffset_ = off;
    }
    value = ValueAt(position);
}

void Scrollbar::OnDrag(Vector2 position) {
    value = ValueAt(position);
}

void Scrollbar::OnEndDrag(Vector2 position) {
    value = ValueAt(position);
    dragging_ = false;
}

}  // namespace engine
