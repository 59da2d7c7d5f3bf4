#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/event/FunctionRef.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderComponent.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;
class GridLayoutGroup;
class CanvasGroup;
class RectMask2D;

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

    // The tree below an active canvas as the layout and the walks need it, flattened once:
    // every element reached through active objects, parents before children, with the
    // components they look up resolved. Made again whenever the scene or the hierarchy
    // generation moved (anything came, went, switched activity or changed parent) or a child
    // list no longer matches (a sibling moved), so it always answers as the tree itself.
    struct Node {
        Transform* transform;
        GameObject* gameObject;
        RectTransform* rect;                  // the first on the object, if any
        GridLayoutGroup* grid;                // likewise
        const CanvasGroup* group;             // likewise
        const RectMask2D* mask;               // likewise
        uint32_t parent;                      // index of the parent node (the root's is 0)
        uint32_t end;                         // one past the last node of this one's subtree
        uint32_t firstGraphic, graphicCount;  // into Plan::graphics
        uint32_t firstKid, kidCount;          // every child, active or not, into Plan::kids
    };
    // The plan for the current tree, or null when the canvas is not active in the hierarchy
    // (then the live tree is walked: it may hold what no generation announces).
    const std::vector<Node>* CurrentPlan() const;
    void BuildPlan() const;
    void PlanSubtree(Transform* t, uint32_t parent) const;
    struct TreeSize {
        size_t nodes = 0, kids = 0, graphics = 0;
    };
    static void CountTree(const Transform* t, TreeSize& size);
    void RoomForWholeTree(size_t moreKids) const;
    bool PlanMatchesTree() const;

    struct WalkState {
        float alpha;
        std::optional<ScreenRect> clip;
        bool blocks;
    };
    struct Plan {
        std::vector<Node> nodes;
        std::vector<Graphic*> graphics;
        std::vector<Transform*> kids;
        uint64_t scene = ~0ull, hierarchy = ~0ull;  // the generations it was made under
        bool nested = false;
        // Scratch of the layout and the walks, kept so that a frame allocates nothing.
        std::vector<Rect> rects;
        std::vector<WalkState> states;

        Plan() = default;
        // A copy of a canvas (from a template) has a tree of its own: it starts without one.
        Plan(const Plan&) {}
        Plan& operator=(const Plan&) { return *this; }
    };
    mutable Plan plan_;
    void WalkPlan(const DrawContext* ctx, FunctionRef<void(const Visit&)> fn) const;
};

}  // namespace engine
