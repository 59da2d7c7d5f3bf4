#pragma once
#include <optional>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"

namespace beadline {

// Where the play field goes on a screen of any shape: the orthographic size and the camera's
// offset from the field's centre that show the whole field (its walls, track and shooter)
// as large as it fits in the part of the screen that the HUD above and the banner below
// leave free. The HUD and banner are measured in canvas units of the 1080 x 1920 reference,
// which the screens scale by the smaller of width / 1080 and height / 1920, so that every
// screen fits on every window.
struct PlayFieldFit {
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;
    // What the playing screen draws over the field: the best and coin pills and the score.
    static constexpr float kHudHeight = 300.0f;
    // The banner ad's strip and a little air above it.
    static constexpr float kBannerHeight = 160.0f;
    // Room kept round the field's box, in world units: a ball on a wall is not cut by an edge.
    static constexpr float kMargin = 0.25f;
    // A field shown smaller than this on the reference screen (canvas units per world unit;
    // the shipped 18 x 32 fields get about 45) makes balls too small to tell apart.
    static constexpr float kMinUnitsPerWorldUnit = 36.0f;

    float orthographicSize = 0.0f;  // half the visible height, world units
    float cameraOffsetY = 0.0f;     // camera y minus the field's centre y
    float pixelsPerUnit = 0.0f;     // screen pixels per world unit

    // Pixels per canvas unit on a screen of that size.
    static float CanvasScale(float screenWidth, float screenHeight);
    // The fit of a field of that size on a screen of that size, in pixels; the HUD and
    // banner (canvas units) are left free when the screen has room for them.
    static PlayFieldFit Compute(float fieldWidth, float fieldHeight, float screenWidth,
                                float screenHeight, float hudHeight = kHudHeight,
                                float bannerHeight = kBannerHeight);
    // Canvas units per world unit of a field of that size on the reference screen.
    static float ReferenceScale(float fieldWidth, float fieldHeight);
    // The walls' inner faces round the shooter (x, y; the walls as boxes): the box every shot
    // stays in. None unless walls close it on all four sides.
    static std::optional<engine::Rect> InnerBox(engine::Vector2 shooter,
                                                const std::vector<engine::Rect>& walls);
    // The play field's box: the walls' inner box (or `fallback` without one) grown to hold the
    // shooter and every point of the track with a ball's radius round them.
    static engine::Rect FieldBox(engine::Vector2 shooter, const std::vector<engine::Rect>& walls,
                                 const std::vector<engine::Vector2>& trackPoints,
                                 std::optional<engine::Rect> fallback = std::nullopt);
    // The field box grown by the margin.
    static engine::Rect WithMargin(const engine::Rect& field);
};

}  // namespace beadline
