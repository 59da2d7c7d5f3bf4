#pragma once
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace beadline {

// Sizes the orthographic camera to the screen's shape. Once the shooter has told it the play
// field's box (walls, track and shooter), it fits that whole box between the HUD and the
// banner on every screen shape, as large as fits (PlayFieldFit), and says where the camera
// must stand for it. Without a field it keeps the visible width at screenWidth / 100 world
// units: a taller screen shows more above and below, never less across.
class CameraWidthControl : public engine::Component {
  public:
    float screenWidth = 1800.0f;
    engine::Ref<engine::Camera> cam;
    float size = 0.0f;
    float ratio = 0.0f;
    float screenHeight = 0.0f;

    // The play field's box in world space (x, y), set with the level.
    void FitPlayField(const engine::Rect& field);
    bool fitsPlayField() const { return fitField_; }
    // The box being fitted, margin included.
    const engine::Rect& playField() const { return field_; }
    // Where the camera looks for the field on the present screen (x, y; z is the caller's).
    engine::Vector2 CameraCenter() const;

    void Awake() override;
    void Update() override;

  private:
    void Resize();

    bool fitField_ = false;
    engine::Rect field_;
    float offsetY_ = 0.0f;
};

}  // namespace beadline
