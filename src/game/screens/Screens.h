#pragma once
#include "engine/scene/GameObject.h"
#include "game/data/GameData.h"

namespace engine {
class World;
}

namespace beadline {

class UIManager;
class ScrollViewController;
class PopUpController;

// What the screen builder made, for the scene builder, tests and the screenshot runner.
struct ScreenRefs {
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<UIManager> ui;
    engine::Ref<ScrollViewController> grid;
    engine::Ref<PopUpController> popUp;
    engine::Ref<engine::GameObject> servicesPanel;
};

// Builds every screen of the game under one screen-space canvas and wires the screen manager:
// start, playing and game-over screens, the settings panel, the selection screen with its
// tabs, grid and purchase pop-up, the reward and share screens, and the panel that shows the
// game services' leaderboard and achievements. Also dresses the collection templates as grid
// cells (once) and draws the level pictures the grid shows.
//
// Call it after the long-lived managers are made and before the game manager is: the screen
// manager's start step must run before the game manager's, or the start screen would cover a
// restarted run. `data` must outlive the world.
void BuildScreens(engine::World& world, const GameData& data, ScreenRefs& refs);

}  // namespace beadline
