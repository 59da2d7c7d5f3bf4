/*
 * Sizes, lays out and draws a tree of UI elements from its outermost canvas. Draw first runs
 * Layout, which fixes the root rectangle and passes rectangles down from parent to child, and then
 * Walk visits the graphics in the same child order, carrying opacity, clip and pointer blocking.
 * ForEachGraphic shares that walk but does no layout, so it reports the rectangles of the last
 * Layout. A nested canvas returns early from both Layout and Draw, because the outer one already
 * covers its branch.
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

float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::Width(world()));
    float h = static_cast<float>(Screen::Height(world()));
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    if (expand) return std::min(w / referenceResolution.x, h / referenceResolution.y);
    // Blending logarithms makes doubling and halving cancel out. A 2160 x 1920 screen against a
    // 1080 x 1920 reference has ratios 2 and 1; a match of 0.5 gives 2^0.5, about 1.41, where
    // `expand` would give 1.
    float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
}

bool Canvas::nested() const {
    for (Transform* p = transform->parent(); p; p = p->parent())
        if (p->gameObject->GetComponent<Canvas>()) return true;
    return false;
}

Rect Canvas::rootRect() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        float s = scaleFactor();
        float w = Screen::Width(world()) / s, h = Screen::Height(world()) / s;
        // Centred on the origin, which fits the mid-screen position and centre pivot that Layout
        // sets.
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
    LayoutChildren(transform, root);
}

void Canvas::LayoutChildren(Transform* t, const Rect& parentRect) {
    // The grid writes its children's anchors, sizes and positions, so it must run before the loop
    // below applies them.
    if (GridLayoutGroup* grid = t->gameObject->GetComponent<GridLayoutGroup>())
        grid->Arrange(parentRect);
    for (Transform* child : t->children()) {
        if (!child->gameObject->activeSelf()) continue;
        Rect r{};
        if (RectTransform* rt = child->gameObject->GetComponent<RectTransform>()) {
            // FitHeight needs the width this first pass resolves. If it changes the height, the
            // layout is applied again so that the children get the final rectangle.
            rt->ApplyLayout(parentRect);
            if (GridLayoutGroup* grid = child->gameObject->GetComponent<GridLayoutGroup>())
                if (grid->FitHeight(rt->rect())) rt->ApplyLayout(parentRect);
            r = rt->rect();
        }
        LayoutChildren(child, r);
    }
}

namespace {

// Passed by value down the walk, so what a group or mask changes reaches its own object and
// descendants but not its siblings.
struct WalkState {
    float alpha;
    std::optional<ScreenRect> clip;
    bool blocks;
};

// Axis-aligned box around the four corners, so a rotated mask clips to its bounding box and not to
// its tilted shape. Without a context the world coordinates are used unprojected.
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
        // A group that ignores its parents replaces the inherited values; otherwise alphas
        // multiply, so 0.5 under 0.5 gives 0.25. The clip is inherited either way.
        st.alpha = g->ignoreParentGroups ? g->alpha : st.alpha * g->alpha;
        st.blocks = g->ignoreParentGroups ? g->blocksRaycasts : (st.blocks && g->blocksRaycasts);
    }
    if (const RectMask2D* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
        if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
            ScreenRect box = ScreenBox(*rt, ctx);
            st.clip = st.clip ? st.clip->Intersect(box) : box;
        }
    }
    // The object's own graphics come before its children, which puts children on top.
    go->ForEachComponent<Graphic>([&](Graphic* g) {
        if (g->enabled()) fn({g, st.alpha, st.clip, st.blocks});
    });
    for (const Transform* child : t->children())
        Walk(child, st, ctx, fn);
}

}  // namespace

void Canvas::ForEachGraphic(FunctionRef<void(const Visit&)> fn) const {
    Walk(transform, {1.0f, std::nullopt, true}, nullptr, fn);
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
        // Pixels per world unit at the canvas's depth, times world units per canvas unit. The one
        // value serves the whole panel.
        ppu = ctx.camera->PixelsPerUnitAt(s.z) * std::fabs(transform->lossyScale().x);
        if (ppu <= 0.0f) return;
    }
    std::optional<ScreenRect> currentClip;
    bool clipSet = false;
    Walk(transform, {1.0f, std::nullopt, true}, &ctx, [&](const Visit& v) {
        if (v.alpha <= 0.0f) return;
        // The device is told only when the clip differs from the last one. clipSet forces the
        // first call, even for no clip, so a clip set earlier on the device cannot carry over.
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
    // Keeps the last mask from cutting whatever is drawn next.
    ctx.device->SetClip(std::nullopt);
}

}  // namespace engine
