/*
 * Works out how the play field sits on the screen. FieldBox finds the field's rectangle in world
 * units from the walls, the shooter and the track, and WithMargin widens it. Compute turns a field
 * size and a screen size into a scale, a camera size and a vertical camera offset that keep the
 * field between the HUD and the banner.
 */
#include "play/PlayFieldFit.h"

#include <algorithm>

namespace beadline {

float PlayFieldFit::CanvasScale(float screenWidth, float screenHeight) {
    return std::min(screenWidth / kReferenceWidth, screenHeight / kReferenceHeight);
}

PlayFieldFit PlayFieldFit::Compute(float fieldWidth, float fieldHeight, float screenWidth,
                                   float screenHeight, float hudHeight, float bannerHeight) {
    PlayFieldFit fit;
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes; the caller then gets the default fit.
    if (!(fieldWidth > 0.0f) || !(fieldHeight > 0.0f) || !(screenWidth > 0.0f) ||
        !(screenHeight > 0.0f))
        return fit;
    const float s = CanvasScale(screenWidth, screenHeight);
    float top = hudHeight * s;
    float bottom = bannerHeight * s;
    // A window too low for the HUD and banner shows the field over the whole of it.
    if (screenHeight - top - bottom < screenHeight * 0.25f) top = bottom = 0.0f;
    // On a screen 1000 high, bands of 400 and 400 would leave 200, under the 250 limit, so both
    // were dropped and all 1000 is free.
    const float freeHeight = screenHeight - top - bottom;
    // The smaller scale wins, so the field fits both ways and spare room is left along the other
    // axis.
    fit.pixelsPerUnit = std::min(screenWidth / fieldWidth, freeHeight / fieldHeight);
    // Half the screen's height in world units: 1000 pixels at 50 per unit give 10. With top 200
    // and bottom 100 the offset below is 1, which raises the camera and so lowers the field on
    // screen.
    fit.orthographicSize = screenHeight / (2.0f * fit.pixelsPerUnit);
    // The free band's centre lies (bottom - top) / 2 pixels above the screen's centre; the
    // field's centre goes there.
    fit.cameraOffsetY = -(bottom - top) / (2.0f * fit.pixelsPerUnit);
    return fit;
}

float PlayFieldFit::ReferenceScale(float fieldWidth, float fieldHeight) {
    PlayFieldFit fit = Compute(fieldWidth, fieldHeight, kReferenceWidth, kReferenceHeight);
    return fit.pixelsPerUnit;  // on the reference screen a pixel is a canvas unit
}

std::optional<engine::Rect> PlayFieldFit::InnerBox(engine::Vector2 s,
                                                   const std::vector<engine::Rect>& walls) {
    float left = -1e30f, right = 1e30f, bottom = -1e30f, top = 1e30f;
    bool l = false, r = false, b = false, t = false;
    for (const engine::Rect& w : walls) {
        const bool spansY = w.yMin() <= s.y && s.y <= w.yMax();
        const bool spansX = w.xMin() <= s.x && s.x <= w.xMax();
        // Only a wall level with the point can bound it sideways, and the nearest wins: right
        // edges at -5 and -4 give a left bound of -4.
        if (spansY && w.xMax() <= s.x) left = std::max(left, w.xMax()), l = true;
        if (spansY && w.xMin() >= s.x) right = std::min(right, w.xMin()), r = true;
        if (spansX && w.yMax() <= s.y) bottom = std::max(bottom, w.yMax()), b = true;
        if (spansX && w.yMin() >= s.y) top = std::min(top, w.yMin()), t = true;
    }
    // A side without a wall still holds its 1e30 start value, so a box is returned only when all
    // four were found.
    if (!(l && r && b && t)) return std::nullopt;
    return engine::Rect{left, bottom, right - left, top - bottom};
}

engine::Rect PlayFieldFit::FieldBox(engine::Vector2 shooter, const std::vector<engine::Rect>& walls,
                                    const std::vector<engine::Vector2>& trackPoints,
                                    std::optional<engine::Rect> fallback) {
    std::optional<engine::Rect> box = InnerBox(shooter, walls);
    if (!box) box = fallback;
    auto add = [&](engine::Vector2 p, float r) {
        if (!box) {
            box = engine::Rect{p.x - r, p.y - r, 2 * r, 2 * r};
            return;
        }
        // Rect stores a corner and a size, so all four edges are taken from the old box before it
        // is replaced.
        const float x0 = std::min(box->xMin(), p.x - r), y0 = std::min(box->yMin(), p.y - r);
        const float x1 = std::max(box->xMax(), p.x + r), y1 = std::max(box->yMax(), p.y + r);
        *box = {x0, y0, x1 - x0, y1 - y0};
    };
    constexpr float kBallRadius = 0.5f;
    add(shooter, kBallRadius);
    for (engine::Vector2 p : trackPoints)
        add(p, kBallRadius);
    // Has a value even without walls or fallback, since adding the shooter creates the box.
    return *box;
}

engine::Rect PlayFieldFit::WithMargin(const engine::Rect& field) {
    return {field.x - kMargin, field.y - kMargin, field.width + 2.0f * kMargin,
            field.height + 2.0f * kMargin};
}

}  // namespace beadline
