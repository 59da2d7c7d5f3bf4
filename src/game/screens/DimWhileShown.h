#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"

namespace beadline::screens {

// A full-screen dim that shows while another element does (the game-over screen's restart
// button), so a finished run reads as over while the balls roll away behind it.
class DimWhileShown : public engine::Component {
  public:
    engine::Ref<engine::GameObject> source;
    engine::Ref<engine::Image> dim;
    void LateUpdate() override {
        bool shown = source && source->activeInHierarchy();
        if (dim && dim->enabled() != shown) dim->SetEnabled(shown);
    }
};

}  // namespace beadline::screens
