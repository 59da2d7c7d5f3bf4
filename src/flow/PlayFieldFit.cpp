#include "flow/PlayFieldFit.h"

#include <algorithm>

namespace beadline {

float PlayFieldFit::CanvasScale(float screenWidth, float screenHeight) {
    return std::min(screenWidth / kReferenceWidth, screenHeight / kReferenceHeight);
}

PlayFieldFit PlayFieldFit::Compute(float fieldWidth, float fieldHeight, float screenWidth,
                                   float screenHeight, float hudHeight, float bannerHeight) {
    PlayFieldFit fit;
    if (!(fieldWidth > 0.0f) || !(fieldHeight > 0.0f) || !(screenWidth > 0.0f) ||
        !(screenHeight > 0.0f))
        return fit;
    const float s = CanvasScale(screenWidth, screenHeight);
    float top = hudHeight * s;
    float bottom = bannerHeight * s;
    // A window too low for the HUD and banner shows the field over the whole of it.
    if (screenHeight - top - bottom < screenHeight * 0.25f) top = bottom = 0.0f;
    const float freeHeight = screenHeight - top - bottom;
    fit.pixelsPerUnit = std::min(screenWidth / fieldWidth, freeHeight / fieldHeight);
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

engine::Rect PlayFieldFit::WithMargin(const engine::Rect& field) {
    return {field.x - kMargin, field.y - kMargin, field.width + 2.0f * kMargin,
            field.height + 2.0f * kMargin};
}

}  // namespace beadline
