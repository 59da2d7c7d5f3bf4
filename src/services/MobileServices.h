#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/event/Event.h"
#include "services/Callback.h"
#include "services/Clip.h"
#include "services/ClipRecorder.h"
#include "services/MainThreadQueue.h"
#include "services/ServiceTypes.h"

namespace engine {
class GameObject;
}

namespace beadline::services {

class ClipPlayer;

// The mobile-services layer as the game sees it: ads, game services, the rating prompt,
// sharing, the clip recorder and player, GIF export, Giphy upload, native alerts and the
// layer's own initialisation. A backend (desktop/, scripted/) does the work; this class
// traces every request and answer and delivers every answer on the main thread.
//
// Answers (callbacks and the events below) never run inside the request, nor on a worker
// thread: the backend queues them and Pump(), called once a frame (ServicesSystem does it),
// delivers them in order. A callback that names an owner is dropped when the owner is gone.
// Everything here is main thread only, except where a Post* helper says otherwise.
class MobileServices {
  public:
    using TraceSink = std::function<void(const std::string& call, const nlohmann::json& fields)>;
    using Clock = std::function<double()>;

    virtual ~MobileServices();
    MobileServices(const MobileServices&) = delete;
    MobileServices& operator=(const MobileServices&) = delete;

    // --- frame loop ---
    // Runs the backend's timers and delivers the answers queued so far.
    void Pump();
    // Cancels and joins the backend's worker threads and drops undelivered answers; later
    // requests are ignored. Called on quit; safe to call twice.
    void Shutdown();
    bool isShutDown() const { return shutDown_; }
    // Answers queued and not delivered yet (any thread may have queued them).
    size_t pendingAnswers() const { return queue_.pending(); }

    // Every request and answer goes to the sink as (call, fields); never a credential.
    void SetTraceSink(TraceSink sink) { traceSink_ = std::move(sink); }

    // --- own initialisation ---
    void Initialize();
    bool IsInitialized();

    // --- ads ---
    void ShowBannerAd(BannerAdPosition position);
    void HideBannerAd();
    void LoadInterstitialAd();
    bool IsInterstitialAdReady();
    void ShowInterstitialAd();
    void LoadRewardedAd();
    bool IsRewardedAdReady();
    void ShowRewardedAd();
    // (ad network, placement) of the ad that closed.
    engine::Event<std::string, std::string> InterstitialAdCompleted;
    // A rewarded ad was watched to the end: the reward is earned.
    engine::Event<std::string, std::string> RewardedAdCompleted;
    // A rewarded ad was closed before its end: no reward.
    engine::Event<std::string, std::string> RewardedAdSkipped;
    // What the game draws for the ads (desktop house ads); nothing on other backends.
    virtual BannerView bannerView() const { return {}; }
    virtual AdView adView() const { return {}; }
    // The close button of the ad showing.
    void CloseAd();

    // --- game services ---
    void InitializeGameServices();
    bool IsGameServicesInitialized();
    // After each successful sign-in.
    engine::Event<> UserSignedIn;
    // No callback: a refusal (not signed in, unknown leaderboard) is the platform's to log.
    void ReportScore(int64_t score, const std::string& leaderboardName);
    // The signed-in player's best score on the leaderboard, or none.
    void LoadLocalUserScore(const std::string& leaderboardName,
                            Callback<std::string, std::optional<ScoreRecord>> onLoaded);
    void UnlockAchievement(const std::string& achievementName);
    void ShowLeaderboardUI();
    void ShowAchievementsUI();
    // The leaderboard or achievement screen the game draws (desktop); nothing elsewhere.
    virtual GameServicesScreen gameServicesScreen() const { return {}; }
    void CloseGameServicesScreen();

    // --- rating prompt ---
    // Whether the platform's own limit on rating prompts allows one now.
    bool CanRequestRating();
    void RequestRating();

    // --- sharing ---
    void SharePicture(const ImageView& picture, const std::string& fileName,
                      const std::string& message, const std::string& subject = "");
    void ShareURL(const std::string& url, const std::string& subject = "");
    void ShareText(const std::string& text, const std::string& subject = "");

    // --- clip recorder and player ---
    // The recorder, or null before one was added.
    ClipRecorder* GetRecorder();
    // The same, untraced, for the frame loop.
    ClipRecorder* recorder() const { return recorder_.get(); }
    // Adds the recorder with its setup (replacing an earlier one and its frames).
    ClipRecorder* AddRecorder(const RecorderSetup& setup);
    void ReleaseClip(const ClipRef& clip);
    // Adds a clip player to a scene node; null for no node.
    ClipPlayer* AddClipPlayer(engine::GameObject* node);

    // --- GIF export (on a worker thread) ---
    struct GifExportCallbacks {
        Callback<ClipRef, float> progress;         // 0..1
        Callback<ClipRef, std::string> completed;  // the file's path
        Callback<ClipRef, std::string> failed;     // the error text
    };
    void ExportGif(const ClipRef& clip, const GifExportOptions& options,
                   GifExportCallbacks callbacks);
    size_t exportsInFlight() const { return exports_.size(); }

    // --- Giphy upload (on a worker thread) ---
    struct GiphyUploadCallbacks {
        Callback<float> progress;         // 0..1
        Callback<std::string> completed;  // the link to the uploaded GIF
        Callback<std::string> failed;     // the error text
    };
    // With the backend's own credentials.
    void UploadToGiphy(const GiphyUploadParams& params, GiphyUploadCallbacks callbacks);
    // To a channel with its key; with either one empty, the backend's own credentials.
    void UploadToGiphy(const std::string& username, const std::string& apiKey,
                       const GiphyUploadParams& params, GiphyUploadCallbacks callbacks);
    // True while an upload has not answered yet.
    bool IsGiphyBusy() const { return !uploads_.empty(); }

    // --- native alerts; the callback gets the index of the button pressed ---
    void ShowAlert(const std::string& title, const std::string& message,
                   const std::string& button = "OK", Callback<int> onClosed = {});
    void ShowTwoButtonAlert(const std::string& title, const std::string& message,
                            const std::string& button1, const std::string& button2,
                            Callback<int> onClosed = {});

    // Reports a request to the trace sink (the clip player and recorder use it too).
    void TraceRequest(const std::string& call, nlohmann::json fields = nlohmann::json::object());

  protected:
    explicit MobileServices(Clock clock);

    double Now() const { return clock_(); }
    void SetClock(Clock clock);
    // While held, Pump delivers nothing (tests look at the state between request and answer).
    void HoldAnswers(bool hold) { holdAnswers_ = hold; }

    // --- the backend's part (main thread) ---
    virtual void InitializeImpl() = 0;
    virtual void TickImpl() {}
    virtual void ShutdownImpl() {}
    virtual void ShowBannerAdImpl(BannerAdPosition position) = 0;
    virtual void HideBannerAdImpl() = 0;
    virtual void LoadInterstitialAdImpl() = 0;
    virtual bool IsInterstitialAdReadyImpl() = 0;
    virtual void ShowInterstitialAdImpl() = 0;
    virtual void LoadRewardedAdImpl() = 0;
    virtual bool IsRewardedAdReadyImpl() = 0;
    virtual void ShowRewardedAdImpl() = 0;
    virtual void CloseAdImpl() {}
    virtual void InitializeGameServicesImpl() = 0;
    virtual bool IsGameServicesInitializedImpl() = 0;
    virtual void ReportScoreImpl(int64_t score, const std::string& leaderboardName) = 0;
    // Answers with PostScoreLoaded(request, ...).
    virtual void LoadLocalUserScoreImpl(uint64_t request, const std::string& leaderboardName) = 0;
    virtual void UnlockAchievementImpl(const std::string& achievementName) = 0;
    virtual void ShowLeaderboardUIImpl() = 0;
    virtual void ShowAchievementsUIImpl() = 0;
    virtual void CloseGameServicesScreenImpl() {}
    virtual bool CanRequestRatingImpl() = 0;
    virtual void RequestRatingImpl() = 0;
    virtual void SharePictureImpl(const ImageView& picture, const std::string& fileName,
                                  const std::string& message, const std::string& subject) = 0;
    virtual void ShareTextImpl(const std::string& text, const std::string& subject,
                               bool isLink) = 0;
    // Answers with PostExport*(job, ...), from any thread. `frames` is never empty.
    virtual void ExportGifImpl(uint64_t job, std::shared_ptr<const ClipFrames> frames,
                               const GifExportOptions& options) = 0;
    // Answers with PostUpload*(job, ...), from any thread.
    virtual void UploadToGiphyImpl(uint64_t job, const GiphyUploadParams& params,
                                   const std::optional<GiphyCredentials>& credentials) = 0;
    // Answers with PostAlertClosed(alert, index).
    virtual void ShowAlertImpl(uint64_t alert, const AlertRequest& request) = 0;
    // Sees every traced line (the scripted backend records them).
    virtual void OnTraced(bool answer, const std::string& call, const nlohmann::json& fields) {
        (void)answer, (void)call, (void)fields;
    }

    // --- answers; every Post* may be called from any thread ---
    // Traces (call, fields) and runs `deliver` at the next Pump.
    void PostAnswer(std::string call, nlohmann::json fields, std::function<void()> deliver = {});
    void PostInterstitialAdCompleted(std::string network, std::string placement);
    void PostRewardedAdCompleted(std::string network, std::string placement);
    void PostRewardedAdSkipped(std::string network, std::string placement);
    void PostUserSignedIn(std::string player);
    void PostSignInFailed(std::string error);
    void PostScoreLoaded(uint64_t request, std::string leaderboard,
                         std::optional<ScoreRecord> record);
    void PostExportProgress(uint64_t job, float fraction);
    void PostExportCompleted(uint64_t job, std::string path);
    void PostExportFailed(uint64_t job, std::string error);
    void PostUploadProgress(uint64_t job, float fraction);
    void PostUploadCompleted(uint64_t job, std::string link);
    void PostUploadFailed(uint64_t job, std::string error);
    void PostAlertClosed(uint64_t alert, int buttonIndex);

  private:
    void TraceAnswer(const std::string& call, const nlohmann::json& fields);
    uint64_t NextId() { return nextId_++; }

    Clock clock_;
    TraceSink traceSink_;
    MainThreadQueue queue_;
    bool initialized_ = false;
    bool shutDown_ = false;
    bool holdAnswers_ = false;
    bool pumping_ = false;
    uint64_t nextId_ = 1;
    std::unique_ptr<ClipRecorder> recorder_;

    struct PendingExport {
        ClipRef clip;
        GifExportCallbacks callbacks;
    };
    std::map<uint64_t, PendingExport> exports_;
    std::map<uint64_t, GiphyUploadCallbacks> uploads_;
    std::map<uint64_t, Callback<std::string, std::optional<ScoreRecord>>> scoreLoads_;
    struct PendingAlert {
        int buttons;
        Callback<int> onClosed;
    };
    std::map<uint64_t, PendingAlert> alerts_;
};

}  // namespace beadline::services

// The sharing, clip export, upload and alert operations as every backend that serves them
// itself declares them (in its protected part): one list, so a change to one of them is made
// here and not once per backend.
#define BEADLINE_SERVICES_SHARING_OVERRIDES                                                        \
    void SharePictureImpl(const ImageView& picture, const std::string& fileName,                   \
                          const std::string& message, const std::string& subject) override;        \
    void ShareTextImpl(const std::string& text, const std::string& subject, bool isLink) override; \
    void ExportGifImpl(uint64_t job, std::shared_ptr<const ClipFrames> frames,                     \
                       const GifExportOptions& options) override;                                  \
    void UploadToGiphyImpl(uint64_t job, const GiphyUploadParams& params,                          \
                           const std::optional<GiphyCredentials>& credentials) override;           \
    void ShowAlertImpl(uint64_t alert, const AlertRequest& request) override;
