#include "game/screens/Screens.h"

#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/look/UiKit.h"
#include "game/screens/CellDresser.h"
#include "game/screens/LevelCompleteScreen.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/ScreenParts.h"
#include "game/screens/ShareScreen.h"
#include "game/screens/ShowcaseScreen.h"
#include "play/GameManager.h"
#include "screens/AndroidBackButtonHandler.h"
#include "screens/ShareUIController.h"
#include "screens/UIManager.h"

using namespace engine;

namespace beadline {

using namespace screens;

namespace {

// The question the back key asks on the start screen, in the game's own look: over every
// screen, answered by its two buttons (back again means no).
void BuildQuitBox(Build& b) {
    World& w = b.w;
    auto* handler = w.FindObjectOfType<AndroidBackButtonHandler>();
    if (!handler) return;
    GameObject* root = kit::Node(w, "Quit Box", b.canvas);
    GameObject* panel = Modal(w, root, handler->title, {820, 620}, kit::pal::Coral);
    Text* message = kit::Label(w, panel->transform, "Message", handler->message, kit::type::Body,
                               kit::pal::Ink);
    RT(message->gameObject)->Place({0.5f, 1.0f}, {720, 180}, {0, -200});
    Button* yes = PillButton(w, panel->transform, "Yes", handler->yesButton, kit::pal::Coral,
                             kit::Icon::Check, {320, 140}, kit::type::Body);
    RT(yes->gameObject)->Place({0.5f, 0.0f}, {320, 140}, {-180, 70});
    yes->onClick.Subscribe(handler, &AndroidBackButtonHandler::Quit);
    Button* no = PillButton(w, panel->transform, "No", handler->noButton, kit::pal::Teal,
                            kit::Icon::Close, {320, 140}, kit::type::Body);
    RT(no->gameObject)->Place({0.5f, 0.0f}, {320, 140}, {180, 70});
    no->onClick.Subscribe(handler, &AndroidBackButtonHandler::CancelQuit);
    root->SetActive(false);
    handler->quitUI = root;
}

bool AnyGoal(const GameData& data) {
    if (data.tuning.IntOr("GameManager", "goal", 0) > 0) return true;
    for (const LevelDef& level : data.levels)
        if (level.goal && *level.goal > 0) return true;
    return false;
}

}  // namespace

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
    BuildPause(b, main);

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
    // Only data with a goal can end a run as won; without one the screens are what they were
    // (and so are the ids of every object made after them).
    if (AnyGoal(data)) BuildLevelComplete(b);
    BuildQuitBox(b);
}

}  // namespace beadline
