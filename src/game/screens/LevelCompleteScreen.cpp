/*
 * Runs the panel shown after a won level: score, coins earned and a way on to the next level. Game
 * state changes drive it: a fresh start records the coin balance, and a win schedules the panel,
 * which compares the balance with that record. The two buttons then hide the panel and restart the
 * game, on the next level or the same one. The next level is looked up both when the panel opens
 * and when its button is pressed, so the choice follows LevelManager's current index.
 */
#include "game/screens/LevelCompleteScreen.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/ScreenParts.h"
#include "play/GameManager.h"
#include "screens/UIManager.h"
#include "state/CoinManager.h"
#include "state/Level.h"
#include "state/LevelManager.h"
#include "state/ScoreManager.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline::screens {

void LevelCompleteScreen::OnEnable() {
    subscriptions_.Add(GameManager::GameStateChanged, this,
                       &LevelCompleteScreen::OnGameStateChanged);
}

void LevelCompleteScreen::OnDisable() {
    subscriptions_.Clear();
}

void LevelCompleteScreen::OnGameStateChanged(GameState newState, GameState oldState) {
    // Resuming from a pause also enters Playing but must not move the starting balance, or coins
    // picked up before the pause would drop out of the total. Starting at 40 and ending at 55
    // shows +15.
    if (newState == GameState::Playing && oldState != GameState::Paused) {
        CoinManager* coins = CoinManager::Instance();
        coinsAtStart_ = coins ? coins->Coins() : 0;
    }
    if (newState != GameState::GameOver) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->levelWon()) Invoke(&LevelCompleteScreen::Show, showDelay);
}

int LevelCompleteScreen::NextLevelIndex() {
    LevelManager* levels = LevelManager::Instance();
    if (!levels || levels->levelTests.empty()) return -1;
    const int count = static_cast<int>(levels->levelTests.size());
    // The clamp keeps a current index outside the list usable. With 5 levels, current 2 gives 3,
    // while current 4 is the last and gives -1.
    const int current = std::clamp(levels->CurrentLevelIndex(), 0, count - 1);
    return current + 1 < count ? current + 1 : -1;
}

namespace {

Level* LevelAt(int index) {
    LevelManager* levels = LevelManager::Instance();
    // Accepts the -1 from NextLevelIndex, so callers can chain the two and test just for null. The
    // negative test comes before the cast, which would turn -1 into a huge value.
    if (!levels || index < 0 || static_cast<size_t>(index) >= levels->levelTests.size())
        return nullptr;
    GameObject* t = levels->levelTests[static_cast<size_t>(index)].level.get();
    return t ? t->GetComponent<Level>() : nullptr;
}

}  // namespace

void LevelCompleteScreen::LateUpdate() {
    // The game-over screen offers the share screen for a new best a moment after it opens; a
    // won level's panel takes its place while it is up.
    if (!panel || !panel->activeInHierarchy()) return;
    if (UIManager* ui = world().FindObjectOfType<UIManager>())
        if (ui->shareUI && ui->shareUI->activeInHierarchy()) ui->HideShareUI();
}

void LevelCompleteScreen::Show() {
    if (!panel) return;

    ScoreManager* sm = ScoreManager::Instance();
    CoinManager* coins = CoinManager::Instance();
    const int score = sm ? sm->Score() : 0;
    // Spending during the run could leave the balance below the start, so the difference is held
    // at 0 or more.
    const int earned = coins ? std::max(0, coins->Coins() - coinsAtStart_) : 0;
    if (scoreText) scoreText->text = "SCORE " + std::to_string(score);
    if (coinsText) coinsText->text = "+" + std::to_string(earned);
    Level* next = LevelAt(NextLevelIndex());
    const bool open = next && next->IsUnlocked();
    // A locked next level the coins cover is bought here and played at once: the player who
    // just won it should not have to find it in the collection.
    const bool buyable = next && !open && coins && coins->Coins() >= next->price;
    if (nextText) {
        if (!next)
            nextText->text = "EVERY LEVEL CLEARED!";
        else if (open)
            nextText->text = "NEXT: " + next->levelName;
        else
            nextText->text =
                "NEXT: " + next->levelName + ", " + std::to_string(next->price) + " COINS";
    }
    if (nextButtonText)
        nextButtonText->text =
            buyable ? "UNLOCK " + std::to_string(next->price) : std::string("NEXT LEVEL");
    // The button is hidden when there is no next level or its price is out of reach. For a locked
    // level at 50, a balance of 60 shows "UNLOCK 50"; a balance of 40 leaves the text naming the
    // price and no button.
    if (nextButton) nextButton->SetActive(open || buyable);
    panel->SetActive(true);
}

void LevelCompleteScreen::PlayNext() {
    const int next = NextLevelIndex();
    Level* level = LevelAt(next);
    LevelManager* levels = LevelManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (!level || !levels || !gm) return;
    // The purchase comes before the index change, so a failed one leaves the current level as it
    // was.
    if (!level->IsUnlocked()) {
        // Spends the coins; a balance that no longer covers the price leaves the panel as it is.
        if (!level->Unlock(false)) return;
        if (SoundManager* sm = SoundManager::Instance())
            sm->PlaySound(sm->unlock, false, true, 1.0f);
    }
    // Set before the restart is requested, so that the restarted game finds the new level as
    // current.
    levels->SetCurrentLevelIndex(next);
    if (panel) panel->SetActive(false);
    gm->RestartGame(0.2f);
}

void LevelCompleteScreen::PlayAgain() {
    if (panel) panel->SetActive(false);
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame(0.2f);
}

LevelCompleteScreen* BuildLevelComplete(Build& b) {
    World& w = b.w;
    // The component lives on this root and shows or hides the content below it. The root has to
    // stay active, because OnDisable drops the subscription that brings the panel up.
    GameObject* root = kit::Node(w, "Level Complete", b.canvas);
    RT(root)->Stretch();
    auto* screen = root->AddComponent<LevelCompleteScreen>();
    GameObject* content = kit::Node(w, "Content", root->transform);
    RT(content)->Stretch();
    GameObject* panel = Modal(w, content, "LEVEL COMPLETE", {900, 1080}, pal::Teal);

    Text* score = kit::Label(w, panel->transform, "Score", "SCORE 0", type::Display - 20);
    RT(score->gameObject)->Place({0.5f, 1.0f}, {820, 140}, {0, -200});
    kit::Shade(score);
    GameObject* coinRow = Node(w, "Coins", panel->transform);
    RT(coinRow)->Place({0.5f, 1.0f}, {400, 110}, {0, -340});
    GameObject* coin = Node(w, "Coin", coinRow->transform);
    RT(coin)->Place({0.0f, 0.5f}, {96, 96}, {60, 0});
    Image* ci = coin->AddComponent<Image>();
    ci->sprite = kit::CoinSprite();
    ci->raycastTarget = false;
    Text* coins = kit::Label(w, coinRow->transform, "Earned", "+0", type::Heading, pal::Gold);
    RT(coins->gameObject)->Place({0.5f, 0.5f}, {240, 110}, {60, 0});
    Text* next = kit::Label(w, panel->transform, "Next", "", type::Body, pal::Muted);
    RT(next->gameObject)->Place({0.5f, 1.0f}, {820, 120}, {0, -460});

    Button* play = PillButton(w, panel->transform, "Next Level", "NEXT LEVEL", pal::Teal,
                              Icon::Play, {640, 170}, type::Heading - 10);
    RT(play->gameObject)->Place({0.5f, 0.0f}, {640, 170}, {0, 270});
    play->onClick.Subscribe(screen, &LevelCompleteScreen::PlayNext);
    Button* again = PillButton(w, panel->transform, "Play Again", "PLAY AGAIN", pal::Orange,
                               Icon::Restart, {640, 150}, type::Button);
    RT(again->gameObject)->Place({0.5f, 0.0f}, {640, 150}, {0, 80});
    again->onClick.Subscribe(screen, &LevelCompleteScreen::PlayAgain);

    screen->panel = content;
    screen->scoreText = score;
    screen->coinsText = coins;
    screen->nextText = next;
    screen->nextButton = play->gameObject;
    // The pill button makes its own label, fetched here so that Show can switch it between NEXT
    // LEVEL and the unlock price.
    screen->nextButtonText = play->gameObject->GetComponentInChildren<Text>();
    content->SetActive(false);
    return screen;
}

}  // namespace beadline::screens
