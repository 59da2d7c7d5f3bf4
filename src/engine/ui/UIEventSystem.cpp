/*
 * Turns one frame's pointer input into presses, clicks, drags and wheel scrolls on the
 * screen-space UI. BeginFrame lays out the canvases first, since the hit tests read the rectangles
 * that leaves, then raycasts for the topmost graphic and climbs its parents to find a button and a
 * drag handler. Press and drag state carries over between frames until the release clears it.
 */
#include "engine/ui/UIEventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

// The result is one shared member vector, refilled by each call, so a loop over it must not call
// this or Raycast again.
const std::vector<Canvas*>& UIEventSystem::ScreenCanvases(World& world) const {
    std::vector<Canvas*>& out = canvases_;
    out.clear();
    Renderer* r = world.GetSystem<Renderer>();
    if (!r) return out;
    const std::vector<RenderComponent*>& drawables = r->drawables();
    if (drawnCanvasesOf_ != r || drawnCanvasesScene_ != World::SceneGeneration() ||
        drawnCanvasesCount_ != drawables.size()) {
        drawnCanvases_.clear();
        for (RenderComponent* d : drawables)
            if (Canvas* c = CastComponent<Canvas>(d)) drawnCanvases_.push_back(c);
        drawnCanvasesOf_ = r;
        drawnCanvasesScene_ = World::SceneGeneration();
        drawnCanvasesCount_ = drawables.size();
    }
    // Active state, overlay mode and nesting are checked on each call, not cached with the list.
    for (Canvas* c : drawnCanvases_)
        if (c->isActiveAndEnabled() && c->IsScreenOverlay() && !c->nested()) out.push_back(c);
    // Topmost first: higher sorting order, then the later canvas.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // Sorting orders 0, 5, 5 with instance IDs 7, 3, 9 come out as IDs 9, 3, 7.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return a->GetInstanceID() > b->GetInstanceID();
    });
    return out;
}

Graphic* UIEventSystem::Raycast(World& world, Vector2 screen) const {
    Vector3 p{screen.x, screen.y, 0.0f};
    for (Canvas* c : ScreenCanvases(world)) {
        Graphic* hit = nullptr;
        // Later graphics are drawn over earlier ones: the last match is the topmost.
        c->ForEachGraphic([&](const Canvas::Visit& v) {
            if (!v.graphic->raycastTarget || !v.blocksRaycasts) return;
            if (v.clip && !v.clip->Contains(screen)) return;
            RectTransform* rt = v.graphic->rectTransform();
            if (rt && rt->ContainsWorldPoint(p)) hit = v.graphic;
        });
        if (hit) return hit;
    }
    return nullptr;
}

Button* UIEventSystem::ButtonFor(Graphic* g) const {
    for (Transform* t = g ? g->transform : nullptr; t; t = t->parent()) {
        if (Button* b = t->gameObject->GetComponent<Button>()) return b;
        // Tested after the button, so a button on the canvas object itself still counts, but one
        // above the canvas does not.
        if (t->gameObject->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

DragHandler* UIEventSystem::DragFor(Graphic* g) const {
    for (Transform* t = g ? g->transform : nullptr; t; t = t->parent()) {
        // Interfaces are not components, so GetComponent cannot look them up.
        for (const auto& c : t->gameObject->components())
            if (auto* d = CastComponent<DragHandler>(c.get()); d && c->isActiveAndEnabled())
                return d;
        if (t->gameObject->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void UIEventSystem::BeginFrame(World& world) {
    Input* input = world.GetSystem<Input>();
    for (Canvas* c : ScreenCanvases(world))
        c->Layout();
    if (!input) {
        overUI_ = overInteractable_ = false;
        return;
    }
    Vector2 pos = input->pointerPosition();
    // A press is judged where it happened, even if the pointer moved within the frame.
    Graphic* hit = Raycast(world, input->pointerPressed() ? input->pressPosition() : pos);
    Button* button = ButtonFor(hit);
    DragHandler* drag = DragFor(hit);
    overUI_ = hit != nullptr;
    overInteractable_ = (button && button->IsInteractable()) || drag;

    // drag_ is a plain pointer that cannot tell when its object dies, so the Ref beside it is
    // checked before any call through it. No OnEndDrag is sent in this case.
    if (drag_ && !dragOwner_) {  // the dragged element is gone
        drag_ = nullptr;
        dragging_ = false;
    }

    if (input->pointerPressed()) {
        if (Button* old = pressTarget_.get()) old->SetPressedState(false);
        pressTarget_ = button && button->IsInteractable() ? button : nullptr;
        if (Button* b = pressTarget_.get()) b->SetPressedState(true);
        drag_ = drag;
        // DragHandler is unrelated to Object, so a cross-cast is needed to reach the component
        // that implements it.
        dragOwner_ = drag ? dynamic_cast<Object*>(drag) : nullptr;
        dragging_ = false;
        pressPosition_ = input->pressPosition();
    }

    // The release frame counts too, so a quick flick can begin and end its drag in one frame.
    bool down = input->pointerHeld() || input->pointerReleased();
    // With the threshold at 12, a move of (9, 8) is about 12.04 pixels and starts a drag; (8, 8)
    // is about 11.3 and stays a press.
    if (down && drag_ && !dragging_ && (pos - pressPosition_).magnitude() >= dragThreshold) {
        dragging_ = true;
        if (Button* b = pressTarget_.get()) b->SetPressedState(false);
        pressTarget_ = nullptr;
        drag_->OnBeginDrag(pressPosition_, pos);
    } else if (dragging_ && drag_ && input->pointerHeld()) {
        drag_->OnDrag(pos);
    }

    if (Button* b = pressTarget_.get()) {
        // The pressed look follows whether the pointer is still over the button.
        Graphic* now = Raycast(world, pos);
        b->SetPressedState(input->pointerHeld() && ButtonFor(now) == b);
    }

    if (input->pointerReleased()) {
        if (dragging_ && drag_) drag_->OnEndDrag(pos);
        if (Button* b = pressTarget_.get()) {
            b->SetPressedState(false);
            // Interactability is asked again because it may have changed since the press.
            if (ButtonFor(Raycast(world, pos)) == b && b->IsInteractable()) {
                ++clicks_;
                b->Click();
            }
        }
        pressTarget_ = nullptr;
        drag_ = nullptr;
        dragOwner_ = nullptr;
        dragging_ = false;
    }

    if (input->scrollDelta() != 0.0f) {
        // Cast afresh, since the first hit may be from the press position and a click may have
        // changed the UI.
        if (DragHandler* d = DragFor(Raycast(world, pos))) d->OnScroll(input->scrollDelta());
    }
}

}  // namespace engine
