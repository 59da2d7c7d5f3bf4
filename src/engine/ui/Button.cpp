/*
 * Gates a button's click and tints its graphic by state. Click and TargetColor both ask
 * IsInteractable, which walks up the parents, so a group that switches the branch off stops the
 * event and selects disabledColor. LateUpdate eases shown_ toward that colour and writes it as the
 * tint.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = transform; t; t = t->parent()) {
        if (const CanvasGroup* g = t->gameObject->GetComponent<CanvasGroup>(); g && g->enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

void Button::Click() {
    if (IsInteractable() && gameObject->activeInHierarchy()) onClick.Raise();
}

Graphic* Button::Target() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    return targetGraphic.get();
}

Color Button::TargetColor() const {
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Button::Awake() {
    Target();
}

void Button::LateUpdate() {
    Graphic* g = Target();
    if (!g) return;
    Color want = TargetColor();
    if (!snapped_ || fadeDuration <= 0.0f) {
        shown_ = want;
        snapped_ = true;
    } else {
        // Moves a share of the gap still left: 0.02 s with a 0.1 s fade covers 20% of it, so the
        // change slows toward its end.
        float t = Mathf::Clamp01(time().unscaledDeltaTime() / fadeDuration);
        shown_ = Color::Lerp(shown_, want, t);
        if (t >= 1.0f) shown_ = want;
    }
    g->SetTint(shown_);
}

void Button::OnDisable() {
    pressed_ = false;
    // The first LateUpdate after enabling then jumps to the colour instead of fading.
    snapped_ = false;
}

}  // namespace engine
