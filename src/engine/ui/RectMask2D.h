#pragma once
#include "engine/scene/Component.h"

namespace engine {

// Clips the drawing and the pointer hits of every element below it to its own rectangle
// (the screen-aligned box around it), as a scroll view's viewport does.
class RectMask2D : public Component {};

}  // namespace engine
