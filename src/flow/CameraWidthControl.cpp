#include "flow/CameraWidthControl.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace beadline {

void CameraWidthControl::Awake() {
    Resize();
}

// Every frame, so a rotated or resized screen takes effect in the next frame.
void CameraWidthControl::Update() {
    Resize();
}

void CameraWidthControl::Resize() {
    cam = gameObject->GetComponent<engine::Camera>();
    const float width = static_cast<float>(engine::Screen::Width(world()));
    const float height = static_cast<float>(engine::Screen::Height(world()));
    // A zero-sized screen (a minimised window) has no shape; keep the last size.
    if (width <= 0.0f || height <= 0.0f) return;
    ratio = height / width;
    screenHeight = screenWidth * ratio;
    size = screenHeight / 200.0f;
    if (cam) cam->orthographicSize = size;
}

}  // namespace beadline
