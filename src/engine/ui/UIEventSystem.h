#pragma once
#include <vector>
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"

namespace engine {

class Canvas;
class DragHandler;
class Graphic;

// Routes the pointer to the screen-space UI once a frame, in its BeginFrame hook, so buttons
// have their clicks before any game component's Update runs. Add it after the Input system
// and the Renderer. The game still reads the raw pointer from Input as it is; to ignore a
// press that belongs to the UI, ask pointerOverInteractable().
//
// The topmost graphic under the pointer that takes hits (the last one drawn) decides: its
// nearest Button takes presses, its nearest scroll view or scroll bar takes drags once the
// pointer has moved dragThreshold pixels (which cancels the press: no click).
class UIEventSystem : public WorldSystem {
  public:
    float dragThreshold = 12.0f;  // screen pixels

    void BeginFrame(World& world) override;

    // The pointer is over a UI graphic that takes hits, this frame.
    bool pointerOverUI() const { return overUI_; }
    // The pointer is over an interactable button, a scroll view or a scroll bar, this frame;
    // true throughout a press or drag that began on one.
    bool pointerOverInteractable() const { return overInteractable_ || pressTarget_ || dragging_; }
    // The topmost hit graphic at a screen point (null when none).
    Graphic* Raycast(World& world, Vector2 screen) const;
    // Clicks delivered so far (for tests and traces).
    uint64_t clickCount() const { return clicks_; }

  private:
    Button* ButtonFor(Graphic* g) const;
    DragHandler* DragFor(Graphic* g) const;

    bool overUI_ = false;
    bool overInteractable_ = false;
    Ref<Button> pressTarget_;
    Ref<Object> dragOwner_;
    DragHandler* drag_ = nullptr;
    bool dragging_ = false;
    Vector2 pressPosition_;
    uint64_t clicks_ = 0;
    // The screen canvases of the current query, topmost first; kept so a frame allocates
    // nothing.
    mutable std::vector<Canvas*> canvases_;
    const std::vector<Canvas*>& ScreenCanvases(World& world) const;
    // Every canvas among the renderer's drawables, as of the scene generation noted: a canvas
    // joins or leaves them only when it is enabled or disabled, which moves the generation.
    mutable std::vector<Canvas*> drawnCanvases_;
    mutable const void* drawnCanvasesOf_ = nullptr;  // the renderer they were taken from
    mutable uint64_t drawnCanvasesScene_ = ~0ull;
    mutable size_t drawnCanvasesCount_ = 0;  // the renderer's drawables then
};

}  // namespace engine
