#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace engine {

int GridLayoutGroup::ColumnCount(float width, int childCount) const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    if (constraint == Constraint::FixedRowCount) {
        int rows = std::max(1, constraintCount);
        return std::max(1, (childCount + rows - 1) / rows);
    }
    float inner = width - paddingLeft - paddingRight;
    float step = cellSize.x + spacing.x;
    if (step <= 0.0f) return 1;
    return std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)));
}

float GridLayoutGroup::PreferredHeight(float width, int childCount) const {
    int cols = ColumnCount(width, childCount);
    int rows = childCount > 0 ? (childCount + cols - 1) / cols : 0;
    float h = paddingTop + paddingBottom;
    if (rows > 0) h += rows * cellSize.y + (rows - 1) * spacing.y;
    return h;
}

void GridLayoutGroup::Arrange(const Rect& rect) {
    // The cells are the active children with a rectangle, counted first and then placed in a
    // second walk, so that a layout, made every frame, allocates nothing.
    auto cellOf = [](Transform* child) -> RectTransform* {
        if (!child->gameObject->activeSelf()) return nullptr;
        return child->gameObject->GetComponent<RectTransform>();
    };
    int n = 0;
    for (Transform* child : transform->children())
        if (cellOf(child)) ++n;
    int cols = ColumnCount(rect.width, n);
    float left = paddingLeft;
    if (centerHorizontally) {
        int used = std::min(cols, std::max(n, 1));
        float block = used * cellSize.x + (used - 1) * spacing.x;
        left = paddingLeft + (rect.width - paddingLeft - paddingRight - block) * 0.5f;
    }
    int i = 0;
    for (Transform* child : transform->children()) {
        RectTransform* rt = cellOf(child);
        if (!rt) continue;
        int col = i % cols, row = i / cols;
        ++i;
        rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
        rt->sizeDelta = cellSize;
        // Positions are of the pivot, measured from the top-left anchor.
        float x = left + col * (cellSize.x + spacing.x) + rt->pivot.x * cellSize.x;
        float y =
            -(paddingTop + row * (cellSize.y + spacing.y)) - (1.0f - rt->pivot.y) * cellSize.y;
        rt->anchoredPosition = {x, y};
    }
}

bool GridLayoutGroup::FitHeight(const Rect& ownRect) {
    if (!fitContentHeight) return false;
    RectTransform* own = GetComponent<RectTransform>();
    // Only an element whose height does not stretch with its parent can be sized this way.
    if (!own || own->anchorMax.y != own->anchorMin.y) return false;
    int n = 0;
    for (Transform* child : transform->children())
        if (child->gameObject->activeSelf() && child->gameObject->GetComponent<RectTransform>())
            ++n;
    float h = PreferredHeight(ownRect.width, n);
    if (own->sizeDelta.y == h) return false;
    own->sizeDelta.y = h;
    return true;
}

}  // namespace engine
