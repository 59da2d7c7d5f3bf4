#pragma once
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// Draws the Text or Image on the same object four more times behind it, shifted diagonally
// by effectDistance (canvas units) in effectColor: a readable edge on busy backgrounds.
class Outline : public Component {
  public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{2.0f, -2.0f};
    // The graphic's own opacity also fades the outline.
    bool useGraphicAlpha = true;
};

}  // namespace engine
