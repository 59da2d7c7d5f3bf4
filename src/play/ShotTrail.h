#pragma once
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
class LineRenderer;
}

namespace beadline {

// A comet tail behind a flying shot: the last moments of the object it rides on, drawn as a
// strip that tapers and fades from the ball backwards. The history starts afresh every time the
// trail is shown, so a new shot never drags a line from where the last one ended.
class ShotTrail : public engine::Component {
  public:
    // Seconds of flight the tail spans.
    float length = 0.09f;
    // How far behind the ball's plane the tail is drawn, so the ball covers its head.
    float depthOffset = 0.05f;
    engine::Ref<engine::LineRenderer> strip;

    void OnEnable() override;
    void LateUpdate() override;

  private:
    struct Sample {
        engine::Vector3 position;
        double time;
    };
    std::vector<Sample> history_;
    std::vector<engine::Vector3> points_;
};

}  // namespace beadline
