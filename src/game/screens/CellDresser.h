#pragma once
#include <cstddef>

#include "engine/scene/Component.h"
#include "game/data/GameData.h"

namespace engine {
class GameObject;
}

namespace beadline::screens {

// Starts before the grid (it is made first), after every manager has woken: dresses the
// managers' templates as grid cells the first time and draws the level pictures, so the grid
// lays out finished cells.
class CellDresser : public engine::Component {
  public:
    const GameData* data = nullptr;

    void Start() override;

  private:
    // The cell's own ball pictures, so that a copy made outside the grid (the 3D carousel)
    // shows the character too; the grid sets the same pictures on its copies.
    static void PaintBalls(engine::GameObject* cell, size_t index);
    void DrawLevelPictures();
    // The background the player has chosen, which the level pictures show.
    const BackgroundDef* CurrentBackground() const;
};

}  // namespace beadline::screens
