#pragma once
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/BackKeyTarget.h"

namespace engine {
class Camera;
}

namespace beadline {
class UIManager;
}

namespace beadline::screens {

// The collection of the current tab as a 3D carousel, opened from the collection screen: a
// camera of its own looks at copies of the items, far from the play field; the screen shows
// only its bars over it. Levels stand in a row as play fields; balls turn on a ring and
// backgrounds stand in a row, both on a world-space canvas, since their items are grid cells.
// The carousel and its camera exist while the view is open.
class ShowcaseScreen : public engine::Component, public BackKeyTarget {
  public:
    engine::Ref<UIManager> ui;
    engine::Ref<engine::GameObject> view;
    engine::Ref<engine::Text> title, totalCoins, priceText;
    engine::Ref<engine::Image> priceImg;
    engine::Ref<engine::Button> selectButon, unlockButton, lockButton;

    static constexpr float kFarX = 1000.0f;  // out of the game camera's sight

    void Open();
    void Close();
    // Back leaves the carousel for the collection screen it was opened from.
    bool TakeBack() override;
    // Copies of grid cells keep their grid anchors; on the carousel's canvas each stands at
    // its own size, centred where the carousel put it.
    void LateUpdate() override;

    // How one tab's carousel is set up.
    struct Carousel;

  private:
    // One row a tab; the first also serves any other tab.
    static const Carousel kCarousels[3];

    engine::Camera* MakeCamera(int layer, float z);
    // A carousel root on a world-space canvas measured in canvas units.
    engine::GameObject* CanvasRoot(const std::string& name, int layer, float y);
    template <class Scroller>
    void OpenCarousel(const Carousel& c);

    engine::Ref<engine::GameObject> carousel_, camera_;
    engine::Vector2 cellSize_;
    bool cellsPlaced_ = true;
};

}  // namespace beadline::screens
