#pragma once
#include "engine/event/Event.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A clickable element. A click is a press and a release both over the button (a press that
// turns into a scroll-view drag is no click). Its target graphic is tinted with the colour of
// its state: normal, pressed, or disabled when it or a canvas group above it is not
// interactable.
class Button : public Component {
  public:
    Event<> onClick;
    bool interactable = true;
    // The graphic to tint; the first Graphic on this object when none is set.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;  // seconds of real time for a colour change

    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    // Raises onClick when interactable (the pointer routing calls this).
    void Click();
    void SetPressedState(bool pressed) { pressed_ = pressed; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    Graphic* Target();
    Color TargetColor() const;
    Color shown_ = Color::white();
    bool pressed_ = false;
    bool snapped_ = false;
};

}  // namespace engine
