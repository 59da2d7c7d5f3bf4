#pragma once
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/GameData.h"
#include "game/look/UiKit.h"
#include "game/screens/Screens.h"
#include "screens/UIManager.h"

namespace engine {
class Transform;
class World;
}  // namespace engine

// The pieces the game's screens are built from, and each screen's builder: one file a screen
// (MainScreen, SettingsScreen, SelectionScreen, ShowcaseScreen, GameServicesPanel), put
// together by BuildScreens in Screens.cpp.
namespace beadline::screens {

using kit::Icon;
namespace pal = kit::pal;
namespace type = kit::type;

using Op = void (UIManager::*)();

// What every screen's builder works with.
struct Build {
    engine::World& w;
    const GameData& data;
    UIManager* ui;
    engine::Transform* canvas;
};

engine::GameObject* Node(engine::World& w, const std::string& name, engine::Transform* parent);
engine::RectTransform* RT(engine::GameObject* go);
// Sends the button's clicks to the screen manager's operation.
engine::Button* Bind(engine::Button* b, UIManager* ui, Op op);
engine::Button* PillButton(engine::World& w, engine::Transform* parent, const std::string& name,
                           const std::string& text, engine::Color fill, Icon icon,
                           engine::Vector2 size, float textSize = type::Button);
engine::Button* RoundButton(engine::World& w, engine::Transform* parent, const std::string& name,
                            engine::Color fill, Icon icon, float size = 150.0f);
// A soft fade from the backdrop colour to clear, so labels read over the play field.
void Vignette(engine::World& w, engine::Transform* parent, bool top, float height);
// A centred panel on a scrim that swallows taps; returns the panel.
engine::GameObject* Modal(engine::World& w, engine::GameObject* root, const std::string& title,
                          engine::Vector2 size, engine::Color accent);
// A collection cell's price marker: a gold tag when affordable, else a veil with a lock.
engine::Image* Marker(engine::World& w, engine::Transform* parent, const std::string& name,
                      bool affordable, int price, bool corner = false, bool roundVeil = true);

// The start, playing and game-over screen under `main`: header, title, score, the centre
// buttons with the game-over dim, offers and the menu row.
void BuildMainScreen(Build& b, engine::GameObject* main);
void BuildSettings(Build& b, engine::GameObject* main);
// The pause button of the playing screen and the pause panel, with their controller.
void BuildPause(Build& b, engine::GameObject* main);
class ShowcaseScreen;
// The collection screen: tabs, the grid with its cells and the purchase pop-up (into `refs`).
void BuildSelection(Build& b, ScreenRefs& refs, ShowcaseScreen* showcase);
ShowcaseScreen* BuildShowcase(Build& b);
engine::GameObject* BuildServicesPanel(Build& b);

}  // namespace beadline::screens
