#include "play/CameraWidthControl.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "play/PlayFieldFit.h"

namespace beadline {

void CameraWidthControl::Awake() {
    Resize();
}

// Every frame, so a rotated or resized screen takes effect in the next frame.
void CameraWidthControl::Update() {
    Resize();
}

void CameraWidthControl::FitPlayField(const engine::Rect& field) {
    fitField_ = field.width > 0.0f && field.height > 0.0f;
    field_ = PlayFieldFit::WithMargin(field);
    Resize();
}

engine::Vector2 CameraWidthControl::CameraCenter() const {
    engine::Vector2 c = field_.center();
    return {c.x, c.y + offsetY_};
}

void CameraWidthControl::Resize() {
    cam = gameObject->GetComponent<engine::Camera>();
    const float width = static_cast<float>(engine::Screen::Width(world()));
    const float height = static_cast<float>(engine::Screen::Height(world()));
    // A zero-sized screen (a minimised window) has no shape; keep the last size.
    if (width <= 0.0f || height <= 0.0f) return;
    ratio = height / width;
    screenHeight = screenWidth * ratio;
    if (fitField_) {
        PlayFieldFit fit = PlayFieldFit::Compute(field_.width, field_.height, width, height);
        size = fit.orthographicSize;
        offsetY_ = fit.cameraOffsetY;
    } else {
        size = screenHeight / 200.0f;
    }
    if (cam) cam->orthographicSize = size;
}

}  // namespace beadline
