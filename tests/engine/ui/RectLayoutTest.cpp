// Rect layout and grid layout in screen pixels: every screen is built on the 1080 x 1920
// reference canvas, so the same anchors must land where expected on each window shape.
#include <gtest/gtest.h>

#include <string>

#include "../PresentTestKit.h"
#include "engine/ui/GridLayoutGroup.h"

namespace beadline {
namespace {

using namespace engine;

struct Box {
    float left, bottom, right, top;
};

Box ScreenBox(const RectTransform& rt) {
    Vector3 c[4];
    rt.GetWorldCorners(c);
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

void ExpectBox(const RectTransform& rt, Box expected) {
    Box b = ScreenBox(rt);
    const std::string& name = rt.gameObject->name();
    EXPECT_NEAR(b.left, expected.left, 0.01f) << name << " left";
    EXPECT_NEAR(b.bottom, expected.bottom, 0.01f) << name << " bottom";
    EXPECT_NEAR(b.right, expected.right, 0.01f) << name << " right";
    EXPECT_NEAR(b.top, expected.top, 0.01f) << name << " top";
}

struct Shape {
    const char* name;
    int width, height;
    // Canvas units to pixels with width and height matched half and half: the geometric mean
    // of width / 1080 and height / 1920.
    float scale;
};

class RectLayout : public ::testing::TestWithParam<Shape> {};

TEST_P(RectLayout, AnchorsLandOnTheWindow) {
    const Shape& shape = GetParam();
    test::ScreenWorld w(shape.width, shape.height);
    Canvas* canvas = test::AddScreenCanvas(*w.world);
    Transform* root = canvas->transform;

    RectTransform* title = test::AddNode(*w.world, "Title", root);
    title->Place({0.5f, 1.0f}, {200, 100}, {0, -50});
    RectTransform* panel = test::AddNode(*w.world, "Panel", root);
    panel->Stretch(10, 20, 30, 40);
    RectTransform* half = test::AddNode(*w.world, "LeftHalf", panel->transform);
    half->SetAnchors({0, 0}, {0.5f, 1});
    half->pivot = {0, 0};
    half->sizeDelta = {0, 0};
    RectTransform* corner = test::AddNode(*w.world, "Corner", root);
    corner->Place({1, 0}, {50, 60}, {-5, 5});

    w.Steps(1);
    const float s = shape.scale, sw = static_cast<float>(shape.width),
                sh = static_cast<float>(shape.height);
    ASSERT_NEAR(canvas->scaleFactor(), s, 1e-4f);
    ExpectBox(*title, {sw / 2 - 100 * s, sh - 150 * s, sw / 2 + 100 * s, sh - 50 * s});
    ExpectBox(*panel, {10 * s, 20 * s, sw - 30 * s, sh - 40 * s});
    ExpectBox(*half, {10 * s, 20 * s, 10 * s + (sw - 40 * s) / 2, sh - 40 * s});
    ExpectBox(*corner, {sw - 55 * s, 5 * s, sw - 5 * s, 65 * s});

    // Hits follow the laid-out rectangle.
    EXPECT_TRUE(title->ContainsWorldPoint({sw / 2 + 95 * s, sh - 55 * s, 0}));
    EXPECT_FALSE(title->ContainsWorldPoint({sw / 2 + 105 * s, sh - 55 * s, 0}));
}

INSTANTIATE_TEST_SUITE_P(Windows, RectLayout,
                         ::testing::Values(Shape{"HalfReference", 540, 960, 0.5f},
                                           Shape{"Square", 1080, 1080, 0.75f},
                                           Shape{"TallPhone", 1080, 2400, 1.118034f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Cells go left to right, top to bottom from the top-left corner inside the padding, in child
// order, skipping inactive children; the group grows to hold its rows when asked to.
TEST(GridLayout, CellsInChildOrderFromTheTopLeft) {
    test::ScreenWorld w;  // the reference size: one canvas unit per pixel
    Canvas* canvas = test::AddScreenCanvas(*w.world);
    RectTransform* gridRt = test::AddNode(*w.world, "Grid", canvas->transform);
    gridRt->Place({0.5f, 1.0f}, {330, 0});
    auto* grid = gridRt->gameObject->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 20};
    grid->paddingLeft = 5;
    grid->paddingTop = 7;
    grid->paddingBottom = 3;
    grid->fitContentHeight = true;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 7; ++i) {
        cells.push_back(test::AddNode(*w.world, "Cell" + std::to_string(i), gridRt->transform));
        cells.back()->pivot = i % 2 ? Vector2{0, 0} : Vector2{0.5f, 0.5f};
    }
    cells[3]->gameObject->SetActive(false);

    w.Steps(1);
    // Six active cells in three columns: two rows.
    EXPECT_FLOAT_EQ(gridRt->rect().height, 7 + 2 * 50 + 20 + 3);
    const float left = 540 - 165, top = 1920;
    int k = 0;
    for (int i = 0; i < 7; ++i) {
        if (i == 3) continue;
        int col = k % 3, row = k / 3;
        float x = left + 5 + col * 110, y = top - 7 - row * 70;
        ExpectBox(*cells[static_cast<size_t>(i)], {x, y - 50, x + 100, y});
        ++k;
    }
}

struct ColumnsCase {
    GridLayoutGroup::Constraint constraint;
    int count;
    float width;
    int children;
    int columns;
};

TEST(GridLayout, ColumnCountAndPreferredHeight) {
    using C = GridLayoutGroup::Constraint;
    // cell 100 wide, spacing 10, padding 5 left: n columns need 5 + 110 n - 10 units.
    const ColumnsCase cases[] = {
        {C::Flexible, 0, 330, 7, 3},         {C::Flexible, 0, 215, 7, 2},
        {C::Flexible, 0, 214, 7, 1},         {C::Flexible, 0, 50, 7, 1},
        {C::FixedColumnCount, 2, 900, 7, 2}, {C::FixedRowCount, 3, 100, 7, 3},
    };
    test::ScreenWorld w;
    auto* g = w.world->CreateGameObject("Grid")->AddComponent<GridLayoutGroup>();
    GridLayoutGroup& grid = *g;
    for (const ColumnsCase& c : cases) {
        grid.cellSize = {100, 50};
        grid.spacing = {10, 20};
        grid.paddingLeft = 5;
        grid.paddingTop = 7;
        grid.constraint = c.constraint;
        grid.constraintCount = c.count;
        SCOPED_TRACE(::testing::Message() << "width " << c.width << ", count " << c.count);
        EXPECT_EQ(grid.ColumnCount(c.width, c.children), c.columns);
        int rows = (c.children + c.columns - 1) / c.columns;
        EXPECT_FLOAT_EQ(grid.PreferredHeight(c.width, c.children), 7 + rows * 50 + (rows - 1) * 20);
    }
}

}  // namespace
}  // namespace beadline
