#include "game/screens/GameServicesPanel.h"

#include <string>

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/ScreenParts.h"
#include "services/ServicesSystem.h"

using namespace engine;

namespace beadline::screens {

void GameServicesPanel::Update() {
    services::MobileServices* s = services::ServicesSystem::Find(world());
    services::GameServicesScreen screen;
    if (s) screen = s->gameServicesScreen();
    bool open = screen.showing != services::GameServicesScreenKind::None;
    if (panel && panel->activeSelf() != open) panel->SetActive(open);
    if (!open) return;
    bool board = screen.showing == services::GameServicesScreenKind::Leaderboard;
    if (title) title->text = board ? "LEADERBOARD" : "ACHIEVEMENTS";
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string left, right;
        Color c = pal::Ink;
        if (board && i < screen.scores.size()) {
            const auto& e = screen.scores[i];
            left = std::to_string(e.rank) + ".  " + e.player;
            right = std::to_string(e.score);
        } else if (!board && i < screen.achievements.size()) {
            const auto& a = screen.achievements[i];
            left = a.name;
            right = a.unlocked ? "UNLOCKED" : "LOCKED";
            c = a.unlocked ? pal::Mint : pal::Muted;
        } else if (i == 0) {
            left = board ? "No scores yet" : "No achievements yet";
            c = pal::Muted;
        }
        if (rows[i]) rows[i]->text = left;
        if (values[i]) {
            values[i]->text = right;
            values[i]->color = c;
        }
    }
}

void GameServicesPanel::Close() {
    if (services::MobileServices* s = services::ServicesSystem::Find(world()))
        s->CloseGameServicesScreen();
}

GameObject* BuildServicesPanel(Build& b) {
    World& w = b.w;
    GameObject* root = Node(w, "Game Services", b.canvas);
    RT(root)->Stretch();
    auto* comp = root->AddComponent<GameServicesPanel>();
    GameObject* holder = Node(w, "Screen", root->transform);
    GameObject* panel = Modal(w, holder, "LEADERBOARD", {880, 1300}, pal::Sky);
    comp->panel = holder;
    comp->title = panel->transform->Find("Cap")->Find("Title")->gameObject->GetComponent<Text>();
    for (int i = 0; i < 8; ++i) {
        GameObject* row = Node(w, "Row", panel->transform);
        RT(row)->Place({0.5f, 1.0f}, {780, 112}, {0, -190.0f - i * 126.0f});
        Image* ri = row->AddComponent<Image>();
        ri->sprite = kit::RoundedSprite(30);
        ri->type = Image::Type::Sliced;
        ri->color = i % 2 ? pal::Panel : pal::Raised;
        ri->raycastTarget = false;
        Text* left = kit::Label(w, row->transform, "Name", "", type::Small, pal::Ink,
                                TextAnchor::MiddleLeft);
        RT(left->gameObject)->Stretch(36, 0, 260, 0);
        Text* right = kit::Label(w, row->transform, "Value", "", type::Small, pal::Gold,
                                 TextAnchor::MiddleRight);
        RT(right->gameObject)->Stretch(400, 0, 36, 0);
        comp->rows.emplace_back(left);
        comp->values.emplace_back(right);
    }
    Button* close = RoundButton(w, panel->transform, "Close", pal::Coral, Icon::Close, 110);
    RT(close->gameObject)->Place({1, 1}, {110, 116}, {30, 40});
    close->onClick.Subscribe(comp, &GameServicesPanel::Close);
    holder->SetActive(false);
    return root;
}

}  // namespace beadline::screens
