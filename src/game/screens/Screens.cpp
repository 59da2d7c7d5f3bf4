#include "game/screens/Screens.h"

#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/look/UiKit.h"
#include "game/screens/CellDresser.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/ScreenParts.h"
#include "game/screens/ShareScreen.h"
#include "game/screens/ShowcaseScreen.h"
#include "screens/ShareUIController.h"
#include "screens/UIManager.h"

using namespace engine;

namespace beadline {

using namespace screens;

void BuildScreens(World& w, const GameData& data, ScreenRefs& refs) {
    refs = ScreenRefs{};
    GameObject* canvasGo = w.CreateGameObject("Canvas");
    canvasGo->SetLayer(Layers::UI);
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->sortingOrder = 10;
    // The whole reference layout on every window shape; the play field fits round it.
    canvas->expand = true;
    canvasGo->AddComponent<RectTransform>();
    refs.canvas = canvasGo;

    // Made before the grid, so that it starts first.
    auto* dresser =
        w.CreateGameObject("Cell Dresser", canvasGo->transform)->AddComponent<CellDresser>();
    dresser->data = &data;

    GameObject* uiGo = w.CreateGameObject("UIManager");
    auto* ui = uiGo->AddComponent<UIManager>();
    refs.ui = ui;
    Build b{w, data, ui, canvasGo->transform};

    GameObject* main = kit::Node(w, "Main", canvasGo->transform);
    RT(main)->Stretch();
    ui->mainCanvas = main;
    BuildMainScreen(b, main);
    BuildSettings(b, main);

    // The showcase is drawn above the collection screen it is opened from.
    GameObject* selectionSlot = kit::Node(w, "Selection Slot", canvasGo->transform);
    RT(selectionSlot)->Stretch();
    ShowcaseScreen* showcase = BuildShowcase(b);
    Build inSlot{w, data, ui, selectionSlot->transform};
    BuildSelection(inSlot, refs, showcase);

    if (GameObject* reward = BuildRewardScreen(w, canvasGo->transform)) {
        ui->rewardUI = reward;
        if (Transform* close = reward->transform->Find("Close"))
            Bind(close->gameObject->GetComponent<Button>(), ui, &UIManager::HideRewardUI);
    }
    if (ShareUIController* share = BuildShareScreen(w, canvasGo->transform)) {
        ui->shareUI = share->gameObject;
        ui->shareUIController = share;
        if (Transform* close = share->transform->Find("Close"))
            Bind(close->gameObject->GetComponent<Button>(), ui, &UIManager::HideShareUI);
    }
    refs.servicesPanel = BuildServicesPanel(b);
}

}  // namespace beadline
