/*
 * Turns game-state events, button presses and other managers' values into which screen nodes are
 * active and what their labels say. Start lays down a hidden baseline and raises the start screen;
 * after that, state changes switch to the playing or game-over screen, while Update polls scores,
 * coins, the reward countdown and the settings switches each frame. Button handlers mostly forward
 * to the other managers, and their effect comes back through those events or that polling. The
 * collection tabs share currentTab, and the rewarded-ad offer shares watchAdWaiting_ between the
 * screen rules and Update.
 */
#include "screens/UIManager.h"

#include <cstdio>
#include <cstdlib>

#include "collections/ScrollViewController.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "play/GameManager.h"
#include "screens/AdDisplayer.h"
#include "screens/DailyRewardController.h"
#include "screens/PopUpQueue.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/RewardUIController.h"
#include "screens/ScreenshotSharer.h"
#include "screens/ShareUIController.h"
#include "screens/Utilities.h"
#include "services/ServicesSystem.h"
#include "state/CoinManager.h"
#include "state/PlayOptions.h"
#include "state/ScoreManager.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline {

namespace {

// An unassigned reference is skipped, so a scene that lacks some optional node still works with
// the callers below.
void Show(const Ref<GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}
void Show(const Ref<Text>& label, bool shown) {
    if (label) label->gameObject->SetActive(shown);
}

// Gives null when the parent is null or has too few children, so lookups can be chained and tested
// once at the end. With two children, index 1 is found and index 2 gives null.
GameObject* ChildObject(GameObject* go, int index) {
    if (!go || go->transform->childCount() <= index) return nullptr;
    return go->transform->GetChild(index)->gameObject;
}

// These tags are compared exactly, including case, and currentTab in the header starts out with
// the first one's text. Changing one here means changing that default too.
const std::string kCharacter = "Character";
const std::string kLevel = "Level";
const std::string kBackGround = "BackGround";

}  // namespace

bool UIManager::PremiumEnabled() {
    return PremiumFeaturesManager::Enabled();
}

// Each part is padded to two digits and carries its own sign: 3, 7, 9 gives "REWARD IN 03:07:09",
// and a part of -5 prints as "-05". A part above 99 is printed in full rather than cut.
std::string UIManager::FormatCountdown(int hours, int minutes, int seconds) {
    auto two = [](int v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", std::abs(v));
        return std::string(buf);
    };
    return "REWARD IN " + two(hours) + ":" + two(minutes) + ":" + two(seconds);
}

void UIManager::OnEnable() {
    subscriptions_.Add(GameManager::GameStateChanged, this, &UIManager::OnGameStateChanged);
    subscriptions_.Add(ScoreManager::ScoreUpdated, this, &UIManager::OnScoreUpdated);
}

// Drops what OnEnable added, so a disabled screen manager does not react to state or score events,
// and enabling it again does not double the handlers.
void UIManager::OnDisable() {
    subscriptions_.Clear();
}

void UIManager::Start() {
    // Taken before a tab can be chosen, because RecolorTabs both paints the selected label with
    // this colour and compares against it.
    if (GameManager* gm = GameManager::Instance()) originalColor = gm->selectTextColor;
    scoreAnimator = score ? score->gameObject->GetComponent<Animator>() : nullptr;
    dailyRewardAnimator = dailyRewardBtn ? dailyRewardBtn->GetComponent<Animator>() : nullptr;
    // The order matters: ResetUI hides nodes that ShowStartUI then turns back on, so swapping the
    // two would leave the start screen without its title, play button and menu.
    ResetUI();
    ShowStartUI();
    // The screens must be set up before the game manager's own start step, which may go
    // straight into a run after a restart. Should that order ever be lost, the run already
    // in progress still gets its screen rather than the start screen over it.
    if (GameManager* gm = GameManager::Instance();
        gm && gm->started() && gm->GameState() == ::beadline::GameState::Playing)
        ShowGameUI();
}

void UIManager::ResetUI() {
    Show(mainCanvas, true);
    Show(characterSelectionUI, false);
    Show(header, false);
    Show(title, false);
    Show(score, false);
    Show(newBestScore, false);
    Show(playBtn, false);
    Show(menuButtons, false);
    Show(dailyRewardBtn, false);
    bool premium = PremiumEnabled();
    Show(leaderboardBtn, premium);
    Show(shareBtn, premium);
    Show(settingsUI, false);
    Show(shareUI, false);
    Show(watchRewardedAdBtn, false);
}

// Also hides the share button, which ResetUI may just have shown for a premium build. The ad and
// daily-reward offers are considered here only while GameCount is zero; otherwise the game-over
// screen is where they appear.
void UIManager::ShowStartUI() {
    Show(settingsUI, false);
    Show(header, true);
    Show(title, true);
    Show(playBtn, true);
    Show(restartBtn, false);
    Show(menuButtons, true);
    Show(shareBtn, false);
    if (GameManager::GameCount() == 0) {
        WatchAdRule();
        DailyRewardRule();
    }
}

void UIManager::ShowGameUI() {
    // Without this, Update could bring the ad button up in the middle of a run as soon as an ad
    // finished loading.
    watchAdWaiting_ = false;
    Show(header, true);
    Show(title, false);
    Show(score, true);
    Show(playBtn, false);
    Show(menuButtons, false);
    Show(dailyRewardBtn, false);
    Show(watchRewardedAdBtn, false);
}

void UIManager::ShowGameOverUI() {
    Show(settingsUI, false);
    Show(header, true);
    Show(title, false);
    Show(score, true);
    ScoreManager* sm = ScoreManager::Instance();
    Show(newBestScore, sm && sm->HasNewHighScore());
    Show(playBtn, false);
    Show(restartBtn, true);
    Show(menuButtons, true);
    DailyRewardRule();
    PopUpQueue& queue = PopUpQueue::Of(world());
    // Answers the hold that OnGameStateChanged placed on the queue when the run ended, and comes
    // before the share screen is offered to that same queue.
    queue.GameOverScreenShown();
    if (PremiumEnabled()) {
        // The share screen opens by itself only for a new best, and only when no interstitial
        // or rating request follows this run; the menu's share button offers it always.
        ScreenshotSharer* sharer = ScreenshotSharer::Instance();
        // The sharer's own switch can turn sharing off even when premium features are on. The same
        // test is made again in ShowShareUI, since the queued call arrives later.
        bool sharing = sharer && !sharer->disableSharing;
        Show(shareBtn, sharing);
        if (sharing && sm && sm->HasNewHighScore())
            queue.Offer(PopUpQueue::Kind::Share, kShareDelay, this, [this] { ShowShareUI(); });
        WatchAdRule();
    }
}

// Only ever shows the button. Hiding it is left to ResetUI and ShowGameUI, so this must run after
// them.
void UIManager::DailyRewardRule() {
    DailyRewardController* drc = DailyRewardController::Instance();
    if (drc && !drc->disable) Show(dailyRewardBtn, true);
}

void UIManager::WatchAdRule() {
    AdDisplayer* ads = AdDisplayer::Instance();
    // True only when ads is not null, which is why the next condition can call through the pointer
    // after testing this alone.
    const bool offered = PremiumEnabled() && ads && ads->watchAdToEarnCoins;
    if (offered && ads->CanShowRewardedAd()) {
        Show(watchRewardedAdBtn, true);
        if (watchRewardedAdBtn)
            if (auto* anim = watchRewardedAdBtn->GetComponent<Animator>())
                anim->SetTrigger("activate");
        watchAdWaiting_ = false;
    } else {
        Show(watchRewardedAdBtn, false);
        // An ad still loading when the screen came up (at launch it takes a moment) is
        // offered as soon as it is ready, while this screen stays.
        watchAdWaiting_ = offered;
    }
}

void UIManager::Update() {
    ScoreManager* sm = ScoreManager::Instance();
    CoinManager* cm = CoinManager::Instance();
    // A missing manager shows as 0, so the labels never keep placeholder text.
    if (score) score->text = std::to_string(sm ? sm->Score() : 0);
    if (bestScore) bestScore->text = std::to_string(sm ? sm->HighScore() : 0);
    if (coinText) coinText->text = std::to_string(cm ? cm->Coins() : 0);

    // WatchAdRule clears the flag once it shows the button, so the "activate" trigger is set once
    // for a late ad and not again on each later frame.
    if (watchAdWaiting_)
        if (AdDisplayer* ads = AdDisplayer::Instance(); ads && ads->CanShowRewardedAd())
            WatchAdRule();

    DailyRewardController* drc = DailyRewardController::Instance();
    // activeInHierarchy also takes hidden parents into account, so no countdown text is built
    // while the menu around the button is off.
    if (drc && !drc->disable && dailyRewardBtn && dailyRewardBtn->activeInHierarchy()) {
        if (drc->CanRewardNow()) {
            if (dailyRewardBtnText) dailyRewardBtnText->text = "GRAB YOUR REWARD!";
            if (dailyRewardAnimator) dailyRewardAnimator->SetTrigger("activate");
        } else {
            TimeSpan left = drc->TimeUntilReward();
            if (dailyRewardBtnText)
                dailyRewardBtnText->text =
                    FormatCountdown(left.Hours(), left.Minutes(), left.Seconds());
            if (dailyRewardAnimator) dailyRewardAnimator->SetTrigger("deactivate");
        }
    }

    if (settingsUI && settingsUI->activeSelf()) {
        // The switch faces are read from the managers each frame while the panel is open, so the
        // toggle handlers need not refresh them. Exactly one face of each pair is shown: with
        // sound off, soundOffBtn is on and soundOnBtn is hidden.
        if (SoundManager* sound = SoundManager::Instance()) {
            bool soundOff = sound->IsSoundOff(), musicOff = sound->IsMusicOff();
            Show(soundOffBtn, soundOff);
            Show(soundOnBtn, !soundOff);
            Show(musicOffBtn, musicOff);
            Show(musicOnBtn, !musicOff);
        }
        if (PlayOptions* options = PlayOptions::Instance()) {
            const bool swap = options->IsSwapOn(), fair = options->IsFairColorsOn();
            Show(swapOnBtn, swap);
            Show(swapOffBtn, !swap);
            Show(fairColorsOnBtn, fair);
            Show(fairColorsOffBtn, !fair);
        }
    }
}

// The game-over screen comes up after a delay of 1.0, while the playing screen comes up at once.
// Other states leave the screen as it is.
void UIManager::OnGameStateChanged(GameState newState, GameState /*oldState*/) {
    if (newState == ::beadline::GameState::GameOver) {
        // The pop-ups that follow a run wait for the game-over screen.
        PopUpQueue& queue = PopUpQueue::Of(world());
        queue.RunEnded();
        queue.HoldForGameOverScreen(this);
        Invoke(&UIManager::ShowGameOverUI, 1.0);
    } else if (newState == ::beadline::GameState::Playing)
        ShowGameUI();
}

void UIManager::OnScoreUpdated(int /*newScore*/) {
    if (scoreAnimator) scoreAnimator->Play("NewScore");
}

// Only asks the game manager; the screen itself changes when the resulting state event reaches
// OnGameStateChanged.
void UIManager::StartGame() {
    if (GameManager* gm = GameManager::Instance()) gm->StartGame();
}

void UIManager::EndGame() {
    if (GameManager* gm = GameManager::Instance()) gm->GameOver();
}

void UIManager::RestartGame() {
    if (GameManager* gm = GameManager::Instance()) gm->RestartGame(0.2f);
}

void UIManager::GoHome() {
    if (GameManager* gm = GameManager::Instance()) gm->GoHome(0.2f);
}

void UIManager::ShowSettingsUI() {
    Show(settingsUI, true);
}
void UIManager::HideSettingsUI() {
    Show(settingsUI, false);
}

bool UIManager::CloseTopPanel() {
    if (rewardUI && rewardUI->activeInHierarchy()) {
        HideRewardUI();
        return true;
    }
    if (shareUI && shareUI->activeInHierarchy()) {
        HideShareUI();
        return true;
    }
    if (settingsUI && settingsUI->activeInHierarchy()) {
        HideSettingsUI();
        return true;
    }
    return false;
}

bool UIManager::CloseSelectionScreen() {
    if (!characterSelectionUI || !characterSelectionUI->activeSelf()) return false;
    CloseCharacterSelectionScene();
    return true;
}

bool UIManager::OnStartScreen() const {
    return playBtn && playBtn->activeInHierarchy();
}

void UIManager::ShowCharacterSelectionScene() {
    Show(mainCanvas, false);
    Show(characterSelectionUI, true);
}

void UIManager::CloseCharacterSelectionScene() {
    Show(mainCanvas, true);
    Show(characterSelectionUI, false);
}

void UIManager::ShowCharacterScoller() {
    ShowScroller(kCharacter);
}
void UIManager::ShowLevelScoller() {
    ShowScroller(kLevel);
}
void UIManager::ShowBackGroundScoller() {
    ShowScroller(kBackGround);
}

// An unknown tag gives null, as does an unassigned button, so callers test the result before using
// it.
GameObject* UIManager::TabButton(const std::string& tag) const {
    if (tag == kBackGround) return btnSelectBackGround.get();
    if (tag == kLevel) return btnSelectLevel.get();
    if (tag == kCharacter) return btnSelectCharacter.get();
    return nullptr;
}

// The list component is expected on the first child of the scroller's first child. If it is not
// found, the list stays as it is but the tab buttons are still updated.
void UIManager::ShowScroller(const std::string& tag) {
    GameObject* holder = ChildObject(gridViewScroller.get(), 0);
    GameObject* content = ChildObject(holder, 0);
    if (auto* grid = content ? content->GetComponent<ScrollViewController>() : nullptr) {
        // Clearing goes by the tab that was open until now, so currentTab may be overwritten only
        // after this and the recolouring below have used it.
        grid->ClearScrollViewByTag(currentTab);
        grid->ShowScrollViewByTag(tag);
    }
    RecolorTabs(tag, originalColor, currentTab);
    currentTab = tag;
    for (const std::string* t : {&kCharacter, &kLevel, &kBackGround}) {
        GameObject* b = TabButton(*t);
        if (!b) continue;
        bool mine = *t == tag;
        // In a tab button, child 0 carries the label that RecolorTabs paints and child 1 is the
        // selection marker.
        if (GameObject* marker = ChildObject(b, 1)) marker->SetActive(mine);
        // The open tab's button stops taking presses, so the same tab cannot be chosen twice in a
        // row from its button.
        if (auto* button = b->GetComponent<Button>()) button->interactable = !mine;
    }
}

// Paints the tab's label, then calls itself once for the tab being left. Going from Character to
// Level, Level gets originalColor and Character gets normalTextColor, or white without a game
// manager. The inner call passes no previous tag, which ends the recursion even if both colours
// are equal.
void UIManager::RecolorTabs(const std::string& tag, Color color,
                            std::optional<std::string> previousTag) {
    if (GameObject* b = TabButton(tag))
        if (GameObject* labelGo = ChildObject(b, 0))
            if (auto* label = labelGo->GetComponent<Text>()) label->color = color;
    if (previousTag && color == originalColor) {
        GameManager* gm = GameManager::Instance();
        RecolorTabs(*previousTag, gm ? gm->normalTextColor : Color::white(), std::nullopt);
    }
}

void UIManager::WatchRewardedAd() {
    watchAdWaiting_ = false;
    Show(watchRewardedAdBtn, false);
    // The flag keeps a single subscription when the button is used again before an earlier ad has
    // completed; a second one could show the reward twice. Subscribing comes before the ad is
    // requested, so a completion reported during that call is not missed.
    if (!watchAdSubscribed_) {
        AdDisplayer::CompleteRewardedAdToEarnCoins.Subscribe(
            this, &UIManager::OnCompleteRewardedAdToEarnCoins);
        watchAdSubscribed_ = true;
    }
    if (AdDisplayer* ads = AdDisplayer::Instance()) ads->ShowRewardedAdToEarnCoins();
}

// Works once per subscription: it removes itself and clears the flag, so the next WatchRewardedAd
// subscribes afresh. Without an ad displayer the reward shown is 0.
void UIManager::OnCompleteRewardedAdToEarnCoins() {
    AdDisplayer::CompleteRewardedAdToEarnCoins.Unsubscribe(
        this, &UIManager::OnCompleteRewardedAdToEarnCoins);
    watchAdSubscribed_ = false;
    AdDisplayer* ads = AdDisplayer::Instance();
    ShowRewardUI(ads ? ads->rewardedCoins : 0);
}

void UIManager::GrabDailyReward() {
    DailyRewardController* drc = DailyRewardController::Instance();
    // The button is also visible during the countdown, so a press may come before a reward is due;
    // it is then ignored.
    if (!drc || !drc->CanRewardNow()) return;
    // Integer division rounds down to a multiple of 5: 23 / 5 is 4, times 5 gives 20. A value from
    // 0 to 4 becomes 0.
    int reward = drc->GetRandomReward() / 5 * 5;
    ShowRewardUI(reward);
    drc->ResetNextRewardTime();
}

void UIManager::ShowRewardUI(int reward) {
    // The panel is activated first, so Reward runs on a controller whose own object is switched
    // on.
    Show(rewardUI, true);
    if (rewardUI)
        if (auto* controller = rewardUI->GetComponent<RewardUIController>())
            controller->Reward(reward);
}

// Leaves the closing to the controller instead of deactivating the panel here, which is why the
// panel may stay up after this call.
void UIManager::HideRewardUI() {
    if (rewardUI)
        if (auto* controller = rewardUI->GetComponent<RewardUIController>()) controller->Close();
}

// When game services are not ready, the press only starts their initialization; the leaderboard
// opens on a later press. ShowAchievementsUI follows the same pattern.
void UIManager::ShowLeaderboardUI() {
    services::MobileServices* s = services::ServicesSystem::Find(world());
    if (!s) return;
    if (s->IsGameServicesInitialized())
        s->ShowLeaderboardUI();
    else
        s->InitializeGameServices();
}

void UIManager::ShowAchievementsUI() {
    services::MobileServices* s = services::ServicesSystem::Find(world());
    if (!s) return;
    if (s->IsGameServicesInitialized())
        s->ShowAchievementsUI();
    else
        s->InitializeGameServices();
}

void UIManager::ShowShareUI() {
    ScreenshotSharer* sharer = ScreenshotSharer::Instance();
    if (!sharer || sharer->disableSharing) return;
    if (shareUIController) {
        // The picture and clip are handed over before the panel is activated, because activation
        // runs the controller's OnEnable, which should find this run's results and not the
        // previous ones.
        shareUIController->ImgTex = sharer->CapturedScreenshot();
        shareUIController->AnimClip = sharer->RecordedClip();
    }
    Show(shareUI, true);
}

void UIManager::HideShareUI() {
    Show(shareUI, false);
}

void UIManager::ToggleSound() {
    if (SoundManager* s = SoundManager::Instance()) s->ToggleSound();
}

void UIManager::ToggleMusic() {
    if (SoundManager* s = SoundManager::Instance()) s->ToggleMusic();
}

void UIManager::ToggleSwap() {
    if (PlayOptions* options = PlayOptions::Instance()) options->ToggleSwap();
}

void UIManager::ToggleFairColors() {
    if (PlayOptions* options = PlayOptions::Instance()) options->ToggleFairColors();
}

void UIManager::RateApp() {
    Utilities::RateApp(world());
}
void UIManager::OpenTwitterPage() {
    Utilities::OpenTwitterPage(world());
}
void UIManager::OpenFacebookPage() {
    Utilities::OpenFacebookPage(world());
}
void UIManager::ButtonClickSound() {
    Utilities::ButtonClickSound();
}

}  // namespace beadline
