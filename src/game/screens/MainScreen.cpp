// The start, playing and game-over screen.
#include <cmath>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/look/BuiltinArt.h"
#include "game/screens/DimWhileShown.h"
#include "game/screens/RewardButtonLook.h"
#include "game/screens/ScreenParts.h"

using namespace engine;

namespace beadline::screens {

namespace {

// Pins a 120-unit strip to the top edge of the main screen and hands the UI manager the strip and
// its two number texts. The horizontal anchors span the parent, so a width of -60 means 30 units
// of margin on each side rather than a fixed size.
void BuildHeader(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* header = Node(w, "Header", main->transform);
    RT(header)->SetAnchors({0, 1}, {1, 1});
    RT(header)->pivot = {0.5f, 1.0f};
    RT(header)->sizeDelta = {-60, 120};
    RT(header)->anchoredPosition = {0, -40};
    b.ui->header = header;
    Text* best =
        kit::Counter(w, header->transform, "Best", {300, 100}, false, Icon::Crown, pal::Gold);
    // kit::Counter returns the number's text, not the box around it, so placing a counter goes
    // through the text's parent. The pivots follow the anchors, 0 on the left and 1 on the right,
    // so each box lies flush with its own end of the header.
    RT(best->transform->parent()->gameObject)->Place({0, 0.5f}, {300, 100});
    RT(best->transform->parent()->gameObject)->pivot = {0, 0.5f};
    b.ui->bestScore = best;
    Text* coins = kit::Counter(w, header->transform, "Coins", {300, 100}, true);
    RT(coins->transform->parent()->gameObject)->Place({1, 0.5f}, {300, 100});
    RT(coins->transform->parent()->gameObject)->pivot = {1, 0.5f};
    b.ui->coinText = coins;
}

// Beads, name and tagline hang under one node, so whoever shows, hides or pops the object kept in
// b.ui->title moves them together.
void BuildTitle(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* title = Node(w, "Title", main->transform);
    RT(title)->Place({0.5f, 1.0f}, {1000, 440}, {0, -230});
    b.ui->title = title;
    // A short chain of the three ball colours above the name.
    const BuiltinArt::BallColor order[5] = {
        BuiltinArt::BallColor::Red, BuiltinArt::BallColor::Yellow, BuiltinArt::BallColor::Green,
        BuiltinArt::BallColor::Red, BuiltinArt::BallColor::Yellow};
    // The beads form a shallow arc around the middle one, and the drop grows with the square of
    // the distance from it. Bead 0 lands at x -192, y -76, bead 1 at -96, -49 and bead 2 at 0,
    // -40; beads 3 and 4 mirror the left side. A step of 96 leaves 4 units across between beads 92
    // wide.
    for (int i = 0; i < 5; ++i) {
        GameObject* ball = Node(w, "Bead", title->transform);
        float x = (i - 2) * 96.0f;
        float y = -40.0f - 18.0f * std::abs(i - 2) * std::abs(i - 2) * 0.5f;
        RT(ball)->Place({0.5f, 1.0f}, {92, 92}, {x, y});
        Image* img = ball->AddComponent<Image>();
        img->sprite = Sprite::Create(BuiltinArt::Ball(BuiltinArt::BallStyle::Glossy, order[i]));
        img->raycastTarget = false;
    }
    Text* name = kit::Label(w, title->transform, "Name", "BEADLINE", type::Hero, pal::Ink);
    RT(name->gameObject)->Place({0.5f, 1.0f}, {1000, 180}, {0, -150});
    Outline* o = name->gameObject->AddComponent<Outline>();
    o->effectColor = Color::FromHex(0x5B2A86, 0.9f);
    o->effectDistance = {0, -10};
    Text* sub = kit::Label(w, title->transform, "Tagline", "MATCH  THREE  \u00b7  SAVE  THE  LINE",
                           type::Small, pal::Gold);
    RT(sub->gameObject)->Place({0.5f, 1.0f}, {1000, 60}, {0, -335});
    kit::Shade(sub, 0.5f);
    kit::AddPop(title, 1.06f);
}

// The score and the badge below it are children of the main screen, not of the header, so hiding
// the header does not take them along. Both are measured down from the top edge.
void BuildScore(Build& b, GameObject* main) {
    World& w = b.w;
    Text* score = kit::Label(w, main->transform, "Score", "0", type::Display + 30, pal::Ink);
    RT(score->gameObject)->Place({0.5f, 1.0f}, {800, 170}, {0, -190});
    Outline* o = score->gameObject->AddComponent<Outline>();
    o->effectColor = Color(0.02f, 0.02f, 0.1f, 0.55f);
    o->effectDistance = {0, -8};
    kit::AddNewScore(score->gameObject);
    b.ui->score = score;

    GameObject* badge = Node(w, "New Best", main->transform);
    RT(badge)->Place({0.5f, 1.0f}, {440, 100}, {0, -370});
    Image* bi = badge->AddComponent<Image>();
    bi->sprite = kit::RoundedSprite(50);
    bi->type = Image::Type::Sliced;
    bi->color = pal::Gold;
    bi->raycastTarget = false;
    Image* crown = kit::IconImage(w, badge->transform, Icon::Crown, pal::Night, 64);
    RT(crown->gameObject)->Place({0, 0.5f}, {64, 64}, {34, 0});
    RT(crown->gameObject)->pivot = {0, 0.5f};
    Text* t = kit::Label(w, badge->transform, "Label", "NEW BEST!", type::Body, pal::Night);
    RT(t->gameObject)->Stretch(70, 0, 10, 0);
    kit::AddPop(badge, 1.3f);
    b.ui->newBestScore = badge;
}

// Play and Restart are given the same spot, 60 units below the centre, so they would overlap if
// both were shown. The UI manager receives both objects to switch between them.
void BuildCentreButtons(Build& b, GameObject* main) {
    World& w = b.w;
    Button* play = PillButton(w, main->transform, "Play", "PLAY", pal::Teal, Icon::Play, {560, 210},
                              type::Heading + 8);
    RT(play->gameObject)->anchoredPosition = {0, -60};
    kit::AddPulse(play->gameObject, 1.4f, 0.04f);
    Bind(play, b.ui, &UIManager::StartGame);
    b.ui->playBtn = play->gameObject;

    Button* restart = PillButton(w, main->transform, "Restart", "PLAY AGAIN", pal::Orange,
                                 Icon::Restart, {640, 210}, type::Heading - 4);
    RT(restart->gameObject)->anchoredPosition = {0, -60};
    kit::AddPop(restart->gameObject, 1.12f);
    // The caption belongs to the restart button, so it shows exactly on the game-over screen.
    Text* over =
        kit::Label(w, restart->transform, "Caption", "GAME OVER", type::Hero - 30, pal::Ink);
    // The anchor is the top edge of the restart button, not of the screen, so the caption keeps
    // its 330 units of height above the button wherever that is moved.
    RT(over->gameObject)->Place({0.5f, 1.0f}, {1000, 160}, {0, 330});
    Outline* oo = over->gameObject->AddComponent<Outline>();
    oo->effectColor = Color::FromHex(0x8C2F39, 0.95f);
    oo->effectDistance = {0, -9};
    Bind(restart, b.ui, &UIManager::RestartGame);
    b.ui->restartBtn = restart->gameObject;
    // The way back to the start screen from a finished run: beside play again, shown with it.
    Button* home = RoundButton(w, restart->transform, "Home", pal::Slate, Icon::Home, 150);
    // With the pivot on its right edge, the button ends 30 units left of the restart button.
    // Restart is 640 wide, so measured from its centre the home button covers -500 to -350.
    RT(home->gameObject)->Place({0.0f, 0.5f}, {150, 157}, {-30, 0});
    RT(home->gameObject)->pivot = {1.0f, 0.5f};
    Bind(home, b.ui, &UIManager::GoHome);
}

// Stacks the two offers above the menu row, measured up from the bottom edge. With centred pivots
// the menu row covers 200 to 380, the daily reward 410 to 550 and the ad button 575 to 705, so a
// new height or position here has to be checked against its neighbours, including the row in
// BuildMenu.
void BuildOffers(Build& b, GameObject* main) {
    World& w = b.w;
    Button* daily = PillButton(w, main->transform, "Daily Reward", "GRAB YOUR REWARD!", pal::Gold,
                               Icon::Gift, {760, 140}, type::Body);
    RT(daily->gameObject)->Place({0.5f, 0.0f}, {760, 140}, {0, 480});
    RT(daily->gameObject)->pivot = {0.5f, 0.5f};
    kit::AddActivation(daily->gameObject);
    Bind(daily, b.ui, &UIManager::GrabDailyReward);
    b.ui->dailyRewardBtn = daily->gameObject;
    b.ui->dailyRewardBtnText = kit::ButtonLabel(daily);
    auto* look = daily->gameObject->AddComponent<RewardButtonLook>();
    // This lookup has to come after kit::AddActivation above. If it finds no animator,
    // RewardButtonLook treats the reward as not ready and keeps the button slate.
    look->animator = daily->gameObject->GetComponent<Animator>();
    look->lip = daily->gameObject->GetComponent<Image>();
    // The button's own image is the darker lip, and the coloured front is its child "Face". Should
    // that child be absent, the look's face stays empty and its update skips it.
    if (Transform* face = daily->transform->Find("Face"))
        look->face = face->gameObject->GetComponent<Image>();
    look->label = b.ui->dailyRewardBtnText;

    Button* ad = PillButton(w, main->transform, "Watch Ad", "FREE COINS", pal::Violet, Icon::Video,
                            {620, 130}, type::Body);
    RT(ad->gameObject)->Place({0.5f, 0.0f}, {620, 130}, {0, 640});
    RT(ad->gameObject)->pivot = {0.5f, 0.5f};
    kit::AddActivation(ad->gameObject);
    Bind(ad, b.ui, &UIManager::WatchRewardedAd);
    b.ui->watchRewardedAdBtn = ad->gameObject;
}

// Lays the round buttons out in one centred row. The grid gives them their places and cell size,
// so none is positioned here, and the order of creation is the order in the row.
void BuildMenu(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* menu = Node(w, "Menu Buttons", main->transform);
    RT(menu)->Place({0.5f, 0.0f}, {1020, 180}, {0, 290});
    RT(menu)->pivot = {0.5f, 0.5f};
    auto* row = menu->AddComponent<GridLayoutGroup>();
    row->cellSize = {156, 164};
    row->spacing = {28, 0};
    row->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    row->constraintCount = 1;
    row->centerHorizontally = true;
    b.ui->menuButtons = menu;
    Bind(RoundButton(w, menu->transform, "Settings", pal::Slate, Icon::Settings), b.ui,
         &UIManager::ShowSettingsUI);
    Bind(RoundButton(w, menu->transform, "Collection", pal::Violet, Icon::Palette), b.ui,
         &UIManager::ShowCharacterSelectionScene);
    // Bind returns the button it was given, so making it, wiring it and keeping its object fit in
    // one expression. Settings and Collection are wired but not kept, since no field of the UI
    // manager is filled for them here.
    b.ui->leaderboardBtn =
        Bind(RoundButton(w, menu->transform, "Leaderboard", pal::Sky, Icon::Trophy), b.ui,
             &UIManager::ShowLeaderboardUI)
            ->gameObject;
    b.ui->achievementBtn =
        Bind(RoundButton(w, menu->transform, "Achievements", pal::Teal, Icon::Medal), b.ui,
             &UIManager::ShowAchievementsUI)
            ->gameObject;
    b.ui->shareBtn = Bind(RoundButton(w, menu->transform, "Share", pal::Coral, Icon::Share), b.ui,
                          &UIManager::ShowShareUI)
                         ->gameObject;
    // The store's rating page only exists on the phones.
    Platform p = w.app().platform();
    if (p == Platform::Android || p == Platform::IOS)
        Bind(RoundButton(w, menu->transform, "Rate", pal::Gold, Icon::Star), b.ui,
             &UIManager::RateApp);
}

}  // namespace

// Builds the screen back to front: later siblings draw over earlier ones, so the shades and the
// dim come before the header, title, score and buttons. The helpers write the objects they make
// into b.ui, which must already exist because they dereference it.
void BuildMainScreen(Build& b, GameObject* main) {
    World& w = b.w;
    UIManager* ui = b.ui;
    Vignette(w, main->transform, true, 560);
    Vignette(w, main->transform, false, 820);
    GameObject* dimGo = kit::Node(w, "Game Over Dim", main->transform);
    RT(dimGo)->Stretch();
    Image* dim = dimGo->AddComponent<Image>();
    dim->color = pal::Night.WithAlpha(0.55f);
    dim->raycastTarget = false;
    // The image is switched off, not its object, because the same object carries the DimWhileShown
    // component added below and has to stay active for that to run.
    dim->SetEnabled(false);
    BuildHeader(b, main);
    BuildTitle(b, main);
    BuildScore(b, main);
    BuildCentreButtons(b, main);
    // This waits until BuildCentreButtons has run, because that call fills ui->restartBtn. Added
    // earlier, the dimmer would be given whatever the field held before. The object itself was
    // made early to keep its place behind the buttons.
    auto* dimmer = dimGo->AddComponent<DimWhileShown>();
    dimmer->source = ui->restartBtn;
    dimmer->dim = dim;
    BuildOffers(b, main);
    BuildMenu(b, main);
}

}  // namespace beadline::screens
