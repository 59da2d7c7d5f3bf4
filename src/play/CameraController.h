#pragma once
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/time/Routine.h"

namespace beadline {

// Keeps a camera at a fixed offset from a followed object, and shakes it briefly on request.
class CameraController : public engine::Component {
  public:
    engine::Ref<engine::Transform> playerTransform;
    engine::Vector3 originalDistance;
    float shakeDuration = 0.1f;
    float shakeAmount = 0.2f;
    float decreaseFactor = 0.3f;
    engine::Vector3 originalPos;
    float currentShakeDuration = 0.0f;

    void Start() override;

    void FixPosition();
    void ShakeCamera();

  private:
    engine::Routine Shake();
};

}  // namespace beadline
