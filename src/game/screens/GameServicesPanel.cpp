/*
 * Mirrors the state of the mobile services' own screen into a panel of text rows. The update polls
 * the services, shows or hides the panel to match, and refills the rows from the scores or
 * achievements reported. Closing goes the other way: the button asks the services to close, and
 * the panel disappears when a later update sees the kind None. The builder makes the widgets and
 * wires them to the component; its row spacing is repeated in the update's height sum.
 */
#include "game/screens/GameServicesPanel.h"

#include <algorithm>
#include <string>

#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/ScreenParts.h"
#include "screens/AchievementUnlocker.h"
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
    // Only the rows with something to say are shown, and the panel is as tall as they are:
    // an empty board is one line, not a column of blank rows.
    const size_t used =
        std::min(rows.size(),
                 std::max<size_t>(1, board ? screen.scores.size() : screen.achievements.size()));
    // An empty list still counts as one row, and a long one stops at the number of row widgets.
    // The 190 and 126 are the first row's offset and the row pitch in BuildServicesPanel and must
    // change together with them; three rows give 190 + 378 + 60 = 628.
    if (Transform* box = panel->transform->Find("Panel"))
        if (auto* rt = box->gameObject->GetComponent<RectTransform>())
            rt->sizeDelta.y = 190.0f + 126.0f * static_cast<float>(used) + 60.0f;
    // Runs over every row, not just the used ones, so text left from a longer list is cleared.
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string left, right;
        Color c = pal::Ink, name = pal::Ink;
        if (board && i < screen.scores.size()) {
            const auto& e = screen.scores[i];
            left = std::to_string(e.rank) + ".  " + e.player;
            right = std::to_string(e.score);
        } else if (!board && i < screen.achievements.size()) {
            const auto& a = screen.achievements[i];
            // "Score 100" and the points it asks for, as the player reads them; a locked one
            // is dimmed.
            left = AchievementUnlocker::DisplayName(a.name);
            right = a.unlocked ? "UNLOCKED" : "LOCKED";
            // A known threshold replaces the word: 100 gives "100 PTS", with a tick in front once
            // unlocked. With 0 the word stays.
            if (int need = Threshold(a.name); need > 0)
                right = (a.unlocked ? "\u2713  " : "") + std::to_string(need) + " PTS";
            c = a.unlocked ? pal::Mint : pal::Muted;
            name = a.unlocked ? pal::Ink : pal::Muted;
        } else if (i == 0) {
            // Row 0 gets here when its list is empty, as an entry would have been taken by a
            // branch above.
            left = board ? "No scores yet" : "No achievements yet";
            name = pal::Muted;
        }
        if (rows[i]) {
            rows[i]->text = left;
            rows[i]->color = name;
            // The label's parent is the row, which carries the background and is what gets hidden.
            GameObject* row = rows[i]->transform->parent()->gameObject;
            if (row->activeSelf() != (i < used)) row->SetActive(i < used);
            if (auto* back = row->GetComponent<Image>())
                back->color =
                    (!board && i < screen.achievements.size() && screen.achievements[i].unlocked)
                        ? pal::Mint.WithAlpha(0.22f)
                        : (i % 2 ? pal::Panel : pal::Raised);
        }
        if (values[i]) {
            values[i]->text = right;
            values[i]->color = c;
        }
    }
}

// Compares exact names as the services report them and returns the first match.
int GameServicesPanel::Threshold(const std::string& name) {
    if (AchievementUnlocker* u = AchievementUnlocker::Instance())
        for (const ScoreAchievement& a : u->achievements)
            if (a.achievementName == name) return a.scoreToUnlock;
    return 0;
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
    // The component sits on the root and toggles this holder, so hiding the panel does not switch
    // off the object whose Update has to show it again.
    GameObject* holder = Node(w, "Screen", root->transform);
    GameObject* panel = Modal(w, holder, "LEADERBOARD", {880, 1300}, pal::Sky);
    comp->panel = holder;
    comp->title = panel->transform->Find("Cap")->Find("Title")->gameObject->GetComponent<Text>();
    // Nine rows: every shipped achievement has one; the empty ones hide.
    for (int i = 0; i < 9; ++i) {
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
        // Pushed in pairs: Update uses one index for both lists and bounds it by the size of rows.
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
