/*
 * Turns a tree of UI objects into laid-out rectangles and a sequence of graphics to draw or
 * hit-test. The tree is flattened into a cached plan in depth-first order, and both layout and the
 * walks loop over that array, falling back to recursion over the live tree when the canvas is
 * inactive. Cached results are checked against two generation counters and the recorded child
 * lists before reuse. Drawing lays out first and then walks, passing opacity, clip and hit
 * blocking down from parent to child. A visit made without drawing uses the rectangles left by the
 * last layout.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask2D.h"

namespace engine {

// The blend works on logarithms, so doubling one axis and halving the other cancel out at 0.5.
// With a 1080 x 1920 reference on a 2160 x 1920 screen, the logs are 1 and 0, the blend is 0.5 and
// the factor about 1.41; `expand` would give 1. A reference with a zero or negative side yields 1
// instead of dividing by it.
float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::Width(world()));
    float h = static_cast<float>(Screen::Height(world()));
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    if (expand) return std::min(w / referenceResolution.x, h / referenceResolution.y);
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

bool Canvas::nested() const {
    // Only the ancestors matter: the generations tell whether they changed.
    if (gameObject->activeInHierarchy() && plan_.scene == World::SceneGeneration() &&
        plan_.hierarchy == Transform::HierarchyGeneration())
        return plan_.nested;
    // An inactive canvas or an outdated plan is answered from the live parents, without building a
    // plan just for this.
    for (Transform* p = transform->parent(); p; p = p->parent())
        if (p->gameObject->GetComponent<Canvas>()) return true;
    return false;
}

// The result points into plan_ itself, so it holds only until the next BuildPlan; a caller looping
// over it must not cause a rebuild. The two counters are compared first because matching the child
// lists visits the whole plan.
const std::vector<Canvas::Node>* Canvas::CurrentPlan() const {
    if (!gameObject->activeInHierarchy()) return nullptr;
    if (plan_.scene != World::SceneGeneration() ||
        plan_.hierarchy != Transform::HierarchyGeneration() || !PlanMatchesTree())
        BuildPlan();
    return &plan_.nodes;
}

bool Canvas::PlanMatchesTree() const {
    for (const Node& n : plan_.nodes) {
        const std::vector<Transform*>& kids = n.transform->children();
        if (kids.size() != n.kidCount ||
            !std::equal(kids.begin(), kids.end(), plan_.kids.begin() + n.firstKid))
            return false;
    }
    // An empty plan never matches, because callers read nodes[0] without checking.
    return !plan_.nodes.empty();
}

// Counts the whole tree below `t`, inactive branches too: what the plan and its scratch may
// come to hold while the tree keeps its shape.
void Canvas::CountTree(const Transform* t, TreeSize& size) {
    ++size.nodes;
    size.kids += t->children().size();
    t->gameObject->ForEachComponent<Graphic>([&](Graphic*) { ++size.graphics; });
    for (const Transform* child : t->children())
        CountTree(child, size);
}

// The plan is about to outgrow its storage: room for the whole tree, so that switching parts
// of it on and off (which makes the plan again) finds its place taken already. Counting costs
// a walk of the whole tree, paid only when the plan would have grown anyway.
void Canvas::RoomForWholeTree(size_t moreKids) const {
    TreeSize size;
    CountTree(transform, size);
    // The "+ 1" and `moreKids` terms guarantee space for the insertion that prompted the call,
    // whatever the count says.
    plan_.nodes.reserve(std::max(size.nodes, plan_.nodes.size() + 1));
    // Both scratch lists are resized to the node count later, so matching the node capacity keeps
    // those resizes from allocating.
    plan_.rects.reserve(plan_.nodes.capacity());
    plan_.states.reserve(plan_.nodes.capacity());
    plan_.kids.reserve(std::max(size.kids, plan_.kids.size() + moreKids));
    plan_.graphics.reserve(std::max(size.graphics, plan_.graphics.size() + 1));
}

void Canvas::BuildPlan() const {
    // Clearing keeps the capacity, so a rebuild of a similar tree reuses its storage.
    plan_.nodes.clear();
    plan_.graphics.clear();
    plan_.kids.clear();
    plan_.nested = false;
    for (Transform* p = transform->parent(); p && !plan_.nested; p = p->parent())
        plan_.nested = p->gameObject->GetComponent<Canvas>() != nullptr;
    PlanSubtree(transform, 0);
    plan_.scene = World::SceneGeneration();
    plan_.hierarchy = Transform::HierarchyGeneration();
}

// Appends the subtree in depth-first order. For a root with children A and C, where A has a child
// B, the order is root 0, A 1, B 2, C 3; A's `end` is 3, so skipping A's branch lands on C.
void Canvas::PlanSubtree(Transform* t, uint32_t parent) const {
    GameObject* go = t->gameObject;
    const uint32_t at = static_cast<uint32_t>(plan_.nodes.size());
    Node n{};
    n.transform = t;
    n.gameObject = go;
    n.rect = go->GetComponent<RectTransform>();
    n.grid = go->GetComponent<GridLayoutGroup>();
    n.group = go->GetComponent<CanvasGroup>();
    n.mask = go->GetComponent<RectMask2D>();
    n.parent = parent;
    n.firstGraphic = static_cast<uint32_t>(plan_.graphics.size());
    go->ForEachComponent<Graphic>([&](Graphic* g) {
        if (plan_.graphics.size() == plan_.graphics.capacity()) RoomForWholeTree(0);
        plan_.graphics.push_back(g);
    });
    n.graphicCount = static_cast<uint32_t>(plan_.graphics.size()) - n.firstGraphic;
    // Inactive children are recorded too, since PlanMatchesTree compares with the full child list.
    n.firstKid = static_cast<uint32_t>(plan_.kids.size());
    n.kidCount = static_cast<uint32_t>(t->children().size());
    if (plan_.kids.size() + t->children().size() > plan_.kids.capacity() ||
        plan_.nodes.size() == plan_.nodes.capacity())
        RoomForWholeTree(t->children().size());
    plan_.kids.insert(plan_.kids.end(), t->children().begin(), t->children().end());
    plan_.nodes.push_back(n);
    // Inactive children are left out: switching one on moves the scene generation.
    for (Transform* child : t->children())
        if (child->gameObject->activeSelf()) PlanSubtree(child, at);
    // Written through the index because the recursion may have reallocated the node list, and only
    // now is the subtree's size known.
    plan_.nodes[at].end = static_cast<uint32_t>(plan_.nodes.size());
}

// The rectangle is relative to the canvas's own origin. A 1080 x 1920 overlay at scale 1 gives
// (-540, -960, 1080, 1920); a world panel of 200 x 100 with a central pivot gives (-100, -50, 200,
// 100).
Rect Canvas::rootRect() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        float s = scaleFactor();
        float w = Screen::Width(world()) / s, h = Screen::Height(world()) / s;
        return {-w * 0.5f, -h * 0.5f, w, h};
    }
    if (RectTransform* rt = GetComponent<RectTransform>()) {
        Vector2 size = rt->sizeDelta;
        return {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    }
    return {-50, -50, 100, 100};
}

void Canvas::Layout() {
    if (nested()) return;
    Rect root = rootRect();
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        float s = scaleFactor();
        // The root rectangle is centred on the origin, so the origin goes to the middle of the
        // screen for its lower left corner to fall on pixel (0, 0).
        transform->SetLocalPosition(
            {Screen::Width(world()) * 0.5f, Screen::Height(world()) * 0.5f, 0.0f});
        transform->SetLocalRotation(Quaternion::identity());
        transform->SetLocalScale({s, s, 1.0f});
    }
    if (RectTransform* rt = GetComponent<RectTransform>()) {
        // The root's rectangle is the canvas itself; its Transform is the canvas's to place.
        if (renderMode == RenderMode::ScreenSpaceOverlay) {
            rt->pivot = {0.5f, 0.5f};
            rt->sizeDelta = root.size();
        }
        rt->SetRect(root);
    }
    const std::vector<Node>* plan = CurrentPlan();
    if (!plan) {
        LayoutChildren(transform, root);
        return;
    }
    // The same order as LayoutChildren: each element after its parent, a grid's cells placed
    // after the grid itself is laid out, a whole branch before its next sibling.
    const std::vector<Node>& nodes = *plan;
    plan_.rects.resize(nodes.size());
    // Parents precede children in the plan, so a node's parent rectangle is always filled in
    // before it is read.
    plan_.rects[0] = root;
    if (nodes[0].grid) nodes[0].grid->Arrange(root);
    for (size_t i = 1; i < nodes.size();) {
        const Node& n = nodes[i];
        if (!n.gameObject->activeSelf()) {
            i = n.end;
            continue;
        }
        const Rect& parentRect = plan_.rects[n.parent];
        Rect r{};
        if (RectTransform* rt = n.rect) {
            rt->ApplyLayout(parentRect);
            // FitHeight needs the width from the first ApplyLayout; when it changes the height, a
            // second pass brings the rectangle up to date before the children use it.
            if (n.grid && n.grid->FitHeight(rt->rect())) rt->ApplyLayout(parentRect);
            r = rt->rect();
        }
        plan_.rects[i] = r;
        // Arrange writes the children's anchors, sizes and positions, so it must run before the
        // loop reaches them.
        if (n.grid) n.grid->Arrange(r);
        ++i;
    }
}

void Canvas::LayoutChildren(Transform* t, const Rect& parentRect) {
    if (GridLayoutGroup* grid = t->gameObject->GetComponent<GridLayoutGroup>())
        grid->Arrange(parentRect);
    for (Transform* child : t->children()) {
        if (!child->gameObject->activeSelf()) continue;
        Rect r{};
        if (RectTransform* rt = child->gameObject->GetComponent<RectTransform>()) {
            rt->ApplyLayout(parentRect);
            if (GridLayoutGroup* grid = child->gameObject->GetComponent<GridLayoutGroup>())
                if (grid->FitHeight(rt->rect())) rt->ApplyLayout(parentRect);
            r = rt->rect();
        }
        LayoutChildren(child, r);
    }
}

namespace {

// Inside Canvas's members the name WalkState means the class's own struct, so WalkPlan starts Walk
// with a braced list; the field order here must suit that list.
struct WalkState {
    float alpha;
    std::optional<ScreenRect> clip;
    bool blocks;
};

// Gives the upright box around the four corners, so a 100 x 100 mask turned by 45 degrees clips to
// about 141 x 141. With no context, world coordinates are taken as they are, which are pixels
// under an overlay canvas.
ScreenRect ScreenBox(const RectTransform& rt, const DrawContext* ctx) {
    Vector3 c[4];
    rt.GetWorldCorners(c);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& w : c) {
        Vector3 s = ctx ? ctx->Project(w) : w;
        x0 = std::fmin(x0, s.x);
        y0 = std::fmin(y0, s.y);
        x1 = std::fmax(x1, s.x);
        y1 = std::fmax(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Walk(const Transform* t, WalkState st, const DrawContext* ctx,
          FunctionRef<void(const Canvas::Visit&)> fn) {
    const GameObject* go = t->gameObject;
    if (!go->activeInHierarchy()) return;
    if (const CanvasGroup* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) {
        st.alpha = g->ignoreParentGroups ? g->alpha : st.alpha * g->alpha;
        st.blocks = g->ignoreParentGroups ? g->blocksRaycasts : (st.blocks && g->blocksRaycasts);
    }
    if (const RectMask2D* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
        if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
            ScreenRect box = ScreenBox(*rt, ctx);
            st.clip = st.clip ? st.clip->Intersect(box) : box;
        }
    }
    go->ForEachComponent<Graphic>([&](Graphic* g) {
        if (g->enabled()) fn({g, st.alpha, st.clip, st.blocks});
    });
    for (const Transform* child : t->children())
        Walk(child, st, ctx, fn);
}

}  // namespace

// Walk over the plan: the same visits in the same order, without looking components up.
void Canvas::WalkPlan(const DrawContext* ctx, FunctionRef<void(const Visit&)> fn) const {
    const std::vector<Node>* plan = CurrentPlan();
    if (!plan) {
        Walk(transform, {1.0f, std::nullopt, true}, ctx, fn);
        return;
    }
    const std::vector<Node>& nodes = *plan;
    plan_.states.resize(nodes.size());
    for (size_t i = 0; i < nodes.size();) {
        const Node& n = nodes[i];
        // The plan holds what was active when it was built; this catches an object that a callback
        // switches off during the walk.
        if (!n.gameObject->activeInHierarchy()) {
            i = n.end;
            continue;
        }
        WalkState st = i == 0 ? WalkState{1.0f, std::nullopt, true} : plan_.states[n.parent];
        if (const CanvasGroup* g = n.group; g && g->enabled()) {
            st.alpha = g->ignoreParentGroups ? g->alpha : st.alpha * g->alpha;
            st.blocks =
                g->ignoreParentGroups ? g->blocksRaycasts : (st.blocks && g->blocksRaycasts);
        }
        if (const RectMask2D* m = n.mask; m && m->enabled()) {
            if (const RectTransform* rt = n.rect) {
                ScreenRect box = ScreenBox(*rt, ctx);
                st.clip = st.clip ? st.clip->Intersect(box) : box;
            }
        }
        // Stored after the node's own group and mask are applied, since its children start from
        // this entry.
        plan_.states[i] = st;
        for (uint32_t k = 0; k < n.graphicCount; ++k) {
            Graphic* g = plan_.graphics[n.firstGraphic + k];
            if (g->enabled()) fn({g, st.alpha, st.clip, st.blocks});
        }
        ++i;
    }
}

void Canvas::ForEachGraphic(FunctionRef<void(const Visit&)> fn) const {
    WalkPlan(nullptr, fn);
}

void Canvas::Draw(DrawContext& ctx) {
    if (nested()) return;
    Layout();
    float ppu;
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        ppu = scaleFactor();
    } else {
        if (!ctx.camera) return;
        Vector3 s = ctx.camera->WorldToScreenPoint(transform->position());
        // Text raster needs pixels per canvas unit: the camera's pixels per world unit at the
        // canvas's depth, times the canvas's world scale.
        ppu = ctx.camera->PixelsPerUnitAt(s.z) * std::fabs(transform->lossyScale().x);
        if (ppu <= 0.0f) return;
    }
    std::optional<ScreenRect> currentClip;
    bool clipSet = false;
    WalkPlan(&ctx, [&](const Visit& v) {
        if (v.alpha <= 0.0f) return;
        // The device is told only when the clip differs from the last one set. `clipSet` forces
        // the first call even for no clip, as the device's earlier state is not known here.
        if (!clipSet || v.clip.has_value() != currentClip.has_value() ||
            (v.clip && (v.clip->x != currentClip->x || v.clip->y != currentClip->y ||
                        v.clip->w != currentClip->w || v.clip->h != currentClip->h))) {
            ctx.device->SetClip(v.clip);
            currentClip = v.clip;
            clipSet = true;
        }
        UIDrawContext ui{&ctx, v.alpha, v.clip, ppu};
        v.graphic->DrawUI(ui);
    });
    // Clears the clip so that it does not carry over to whatever is drawn next.
    ctx.device->SetClip(std::nullopt);
}

}  // namespace engine
