#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Lays out the active children (in child order) in cells of cellSize, left to right and top
// to bottom, from the top-left corner inside the padding. Each child is anchored at the top
// left with its size set to the cell. With fitContentHeight the group's own height grows to
// hold every row, which is what a scroll view's content needs.
class GridLayoutGroup : public Component {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // Centres the block of cells horizontally in the rectangle.
    bool centerHorizontally = false;
    bool fitContentHeight = false;

    // Columns the current rectangle holds.
    int ColumnCount(float width, int childCount) const;
    // Height needed for `childCount` cells at a width.
    float PreferredHeight(float width, int childCount) const;
    // Sets the children's rectangles for the group's rectangle (called by the canvas).
    void Arrange(const Rect& rect);
    // With fitContentHeight: sets the group's own height for its children; true if changed.
    bool FitHeight(const Rect& ownRect);
};

}  // namespace engine
