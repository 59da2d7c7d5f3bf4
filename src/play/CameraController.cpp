#include "play/CameraController.h"

#include <cmath>

#include "engine/scene/World.h"

namespace beadline {

using engine::Vector3;

void CameraController::Start() {
    if (playerTransform) originalDistance = transform->position() - playerTransform->position();
}

void CameraController::FixPosition() {
    if (!playerTransform) return;
    transform->SetPosition(playerTransform->position() + originalDistance);
}

void CameraController::ShakeCamera() {
    StartRoutine(Shake());
}

engine::Routine CameraController::Shake() {
    originalPos = transform->position();
    currentShakeDuration = shakeDuration;
    engine::Random& random = world().cosmeticRandom();
    for (;;) {
        if (currentShakeDuration <= 0.0f) {
            transform->SetPosition(originalPos);
            co_return;
        }
        // A uniform point inside the unit sphere, by rejection; shakes are cosmetic, so
        // they draw from the cosmetic generator and never change a run.
        Vector3 offset;
        do {
            offset = {random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                      random.Range(-1.0f, 1.0f)};
        } while (offset.sqrMagnitude() > 1.0f);
        transform->SetPosition(originalPos + offset * shakeAmount);
        currentShakeDuration -= time().deltaTime() * decreaseFactor;
        co_await engine::WaitNextFrame();
    }
}

}  // namespace beadline
