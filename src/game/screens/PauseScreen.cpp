// The pause button of the playing screen and the pause panel.
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenParts.h"
#include "screens/PauseController.h"

using namespace engine;

namespace beadline::screens {

void BuildPause(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* root = Node(w, "Pause", main->transform);
    RT(root)->Stretch();
    auto* pause = root->AddComponent<PauseController>();

    // In the header's row, between the best score and the coins: in reach of a thumb, clear of
    // the play field and of the score below.
    Button* button = RoundButton(w, root->transform, "Pause Button", pal::Slate, Icon::Pause, 104);
    RT(button->gameObject)->Place({0.5f, 1.0f}, {104, 110}, {0, -46});
    RT(button->gameObject)->pivot = {0.5f, 1.0f};
    button->onClick.Subscribe(pause, &PauseController::Pause);
    button->gameObject->SetActive(false);
    pause->pauseBtn = button->gameObject;

    GameObject* panelRoot = Node(w, "Pause Panel", root->transform);
    GameObject* panel = Modal(w, panelRoot, "PAUSED", {820, 800}, pal::Teal);
    struct Row {
        const char* name;
        const char* text;
        Color fill;
        Icon icon;
        void (PauseController::*op)();
    };
    const Row rows[3] = {
        {"Resume", "RESUME", pal::Teal, Icon::Play, &PauseController::Resume},
        {"Restart", "RESTART", pal::Orange, Icon::Restart, &PauseController::RestartGame},
        {"Home", "HOME", pal::Slate, Icon::Home, &PauseController::GoHome},
    };
    for (int i = 0; i < 3; ++i) {
        Button* row = PillButton(w, panel->transform, rows[i].name, rows[i].text, rows[i].fill,
                                 rows[i].icon, {560, 150}, type::Body + 6);
        RT(row->gameObject)->Place({0.5f, 1.0f}, {560, 150}, {0, -270.0f - 190.0f * i});
        RT(row->gameObject)->pivot = {0.5f, 0.5f};
        row->onClick.Subscribe(pause, rows[i].op);
    }
    panelRoot->SetActive(false);
    pause->pauseUI = panelRoot;
}

}  // namespace beadline::screens
