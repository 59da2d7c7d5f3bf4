#pragma once
#include <optional>
#include <string>

#include "base/GameState.h"
#include "base/Subscriptions.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Text.h"

namespace beadline {

class ShareUIController;

// Decides which parts of the screen are visible: the start, playing and game-over screens by
// the game state, the settings panel, the selection screen and its tabs, the reward and share
// screens. Keeps the score, best and coin labels and the daily-reward countdown current. Holds
// no persistent data; one per load of the game scene.
class UIManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> mainCanvas;
    engine::Ref<engine::GameObject> characterSelectionUI;
    engine::Ref<engine::GameObject> btnSelectCharacter;
    engine::Ref<engine::GameObject> btnSelectLevel;
    engine::Ref<engine::GameObject> btnSelectBackGround;
    engine::Ref<engine::GameObject> gridViewScroller;
    engine::Ref<engine::GameObject> header;
    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> bestScore;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::GameObject> newBestScore;
    engine::Ref<engine::GameObject> playBtn;
    engine::Ref<engine::GameObject> restartBtn;
    engine::Ref<engine::GameObject> menuButtons;
    engine::Ref<engine::GameObject> dailyRewardBtn;
    engine::Ref<engine::Text> dailyRewardBtnText;
    engine::Ref<engine::GameObject> rewardUI;
    engine::Ref<engine::GameObject> settingsUI;
    engine::Ref<engine::GameObject> soundOnBtn;
    engine::Ref<engine::GameObject> soundOffBtn;
    engine::Ref<engine::GameObject> musicOnBtn;
    engine::Ref<engine::GameObject> musicOffBtn;
    // The faces of the play-option switches (swap, fair colours), like the sound switches.
    engine::Ref<engine::GameObject> swapOnBtn;
    engine::Ref<engine::GameObject> swapOffBtn;
    engine::Ref<engine::GameObject> fairColorsOnBtn;
    engine::Ref<engine::GameObject> fairColorsOffBtn;
    engine::Ref<engine::GameObject> watchRewardedAdBtn;
    engine::Ref<engine::GameObject> leaderboardBtn;
    engine::Ref<engine::GameObject> achievementBtn;
    engine::Ref<engine::GameObject> shareBtn;
    engine::Ref<engine::GameObject> shareUI;
    engine::Ref<ShareUIController> shareUIController;
    engine::Ref<engine::Animator> scoreAnimator;
    engine::Ref<engine::Animator> dailyRewardAnimator;
    std::string currentTab = "Character";
    engine::Color originalColor;

    // --- bound to buttons ---
    void StartGame();
    void EndGame();
    void RestartGame();
    // Leaves the finished run for the start screen.
    void GoHome();
    void ShowStartUI();
    void ShowGameUI();
    void ShowGameOverUI();
    void ShowSettingsUI();
    void HideSettingsUI();
    void ShowCharacterSelectionScene();
    void CloseCharacterSelectionScene();
    void ShowCharacterScoller();
    void ShowLevelScoller();
    void ShowBackGroundScoller();
    void WatchRewardedAd();
    void GrabDailyReward();
    void ShowRewardUI(int reward);
    void HideRewardUI();
    void ShowLeaderboardUI();
    void ShowAchievementsUI();
    void ShowShareUI();
    void HideShareUI();
    void ToggleSound();
    void ToggleMusic();
    void ToggleSwap();
    void ToggleFairColors();
    void RateApp();
    void OpenTwitterPage();
    void OpenFacebookPage();
    void ButtonClickSound();

    // Seconds the game-over screen is seen alone before the share screen of a new best.
    static constexpr double kShareDelay = 1.0;

    // --- the back key (the handler asks in this order) ---
    // Closes the reward, share or settings panel, the topmost first; false when none is open.
    // A reward still counting up stays, but the press is taken.
    bool CloseTopPanel();
    // Leaves the collection screen for the main screen; false when it is not open.
    bool CloseSelectionScreen();
    // The start screen is up with nothing over it: the one place where back asks to quit.
    bool OnStartScreen() const;

    // "REWARD IN hh:mm:ss" from the hours, minutes and seconds components of a wait.
    static std::string FormatCountdown(int hours, int minutes, int seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  private:
    void OnGameStateChanged(GameState newState, GameState oldState);
    void OnScoreUpdated(int newScore);
    void OnCompleteRewardedAdToEarnCoins();
    void ResetUI();
    void DailyRewardRule();
    void WatchAdRule();
    void ShowScroller(const std::string& tag);
    void RecolorTabs(const std::string& tag, engine::Color color,
                     std::optional<std::string> previousTag);
    engine::GameObject* TabButton(const std::string& tag) const;
    static bool PremiumEnabled();

    bool watchAdSubscribed_ = false;
    // The watch-ad rule found no ad ready on the screen now up; the offer follows the ad.
    bool watchAdWaiting_ = false;
    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
