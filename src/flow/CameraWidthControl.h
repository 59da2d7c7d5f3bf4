#pragma once
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace beadline {

// Keeps the orthographic camera's visible width at screenWidth / 100 world units on every
// screen shape: a taller screen shows more of the field above and below, never less across.
class CameraWidthControl : public engine::Component {
  public:
    float screenWidth = 1800.0f;
    engine::Ref<engine::Camera> cam;
    float size = 0.0f;
    float ratio = 0.0f;
    float screenHeight = 0.0f;

    void Awake() override;
    void Update() override;

  private:
    void Resize();
};

}  // namespace beadline
