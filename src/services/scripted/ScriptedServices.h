#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "services/MobileServices.h"

namespace beadline::services {

// The backend for tests: every answer is set by the test, every request and answer is kept in
// order. Answers still go through the queue, so they arrive at the next Pump, as on a device.
class ScriptedServices : public MobileServices {
  public:
    explicit ScriptedServices(Clock clock = {});

    // --- answers ---
    bool autoInitGameServices = true;  // Initialize also initialises game services
    bool signInSucceeds = true;
    bool interstitialReady = true;
    bool rewardedReady = true;
    bool rewardedCompletes = true;  // false: the player closes the rewarded ad early
    std::string adNetwork = "Scripted";
    std::string adPlacement = "Default";
    bool canRequestRating = true;
    // The player's record per leaderboard; a leaderboard missing here answers none.
    std::map<std::string, ScoreRecord> scoreRecords;
    // How an export or upload answers: progress steps, then the result or the error.
    struct WorkAnswer {
        bool succeeds = true;
        std::string result;  // the GIF's path / the link
        std::string error;
        std::vector<float> progress{0.5f, 1.0f};
    };
    WorkAnswer exportAnswer{true, "scripted/animated_screenshot.gif", "", {0.5f, 1.0f}};
    WorkAnswer uploadAnswer{true, "https://giphy.com/gifs/scripted", "", {0.5f, 1.0f}};
    // Button indices, one per alert in order; then defaultAlertAnswer.
    std::deque<int> alertAnswers;
    int defaultAlertAnswer = 0;

    using MobileServices::HoldAnswers;
    using MobileServices::SetClock;
    // Releases held answers at the next Pump.
    void ReleaseAnswers() { HoldAnswers(false); }
    // A sign-in that the player starts later (answers at the next Pump).
    void SignIn();

    // --- what happened ---
    struct Line {
        bool answer = false;
        std::string call;
        nlohmann::json fields;
    };
    const std::vector<Line>& lines() const { return lines_; }
    // The requests' names, in order.
    std::vector<std::string> requestCalls() const;
    int CountRequests(const std::string& call) const;
    int CountAnswers(const std::string& call) const;
    // The last request of that name, or null.
    const Line* LastRequest(const std::string& call) const;
    void ClearLines() { lines_.clear(); }

    BannerView bannerView() const override { return banner_; }

  protected:
    void InitializeImpl() override;
    void ShowBannerAdImpl(BannerAdPosition position) override;
    void HideBannerAdImpl() override;
    void LoadInterstitialAdImpl() override {}
    bool IsInterstitialAdReadyImpl() override { return interstitialReady; }
    void ShowInterstitialAdImpl() override;
    void LoadRewardedAdImpl() override {}
    bool IsRewardedAdReadyImpl() override { return rewardedReady; }
    void ShowRewardedAdImpl() override;
    void InitializeGameServicesImpl() override;
    bool IsGameServicesInitializedImpl() override { return signedIn_; }
    void ReportScoreImpl(int64_t, const std::string&) override {}
    void LoadLocalUserScoreImpl(uint64_t request, const std::string& leaderboardName) override;
    void UnlockAchievementImpl(const std::string&) override {}
    void ShowLeaderboardUIImpl() override {}
    void ShowAchievementsUIImpl() override {}
    bool CanRequestRatingImpl() override { return canRequestRating; }
    void RequestRatingImpl() override {}
    BEADLINE_SERVICES_SHARING_OVERRIDES
    void OnTraced(bool answer, const std::string& call, const nlohmann::json& fields) override;

  private:
    std::vector<Line> lines_;
    BannerView banner_;
    bool signedIn_ = false;
};

}  // namespace beadline::services
