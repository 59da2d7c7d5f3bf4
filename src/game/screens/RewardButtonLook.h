#pragma once
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/look/UiKit.h"

namespace beadline::screens {

// The daily-reward button reads its state: gold with dark letters when the reward is ready
// (its animator is in the active pulse), a quiet slate with muted letters while it counts
// down, so only a reward that can be taken looks like something to press.
class RewardButtonLook : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Image> face, lip;
    engine::Ref<engine::Text> label;
    void LateUpdate() override {
        const bool ready = animator && animator->currentState() == "Active";
        const engine::Color fill = ready ? kit::pal::Gold : kit::pal::Slate;
        if (face && face->color != fill) face->color = fill;
        if (lip) lip->color = engine::Color::Lerp(fill, engine::Color::black(), 0.38f);
        if (label) label->color = ready ? kit::pal::Night : kit::pal::Muted;
    }
};

}  // namespace beadline::screens
