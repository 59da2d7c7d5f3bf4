/*
 * Carries out the layer's requests on the desktop itself. Short requests finish inside their Impl
 * method and report through the Post calls; GIF exports and uploads run on worker threads that
 * report the same way. TickImpl moves the ad timers on and reaps finished threads. Signing in
 * comes first: until then scores, achievements and both screens are refused. Scores, unlocks and
 * the time of the last rating prompt live in the database, while an open screen is a copy of its
 * rows. Worker jobs hold this object's pointer, so they must be joined before it goes away.
 */
#include "services/desktop/DesktopServices.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/scene/World.h"
#include "services/desktop/GifEncoder.h"
#include "services/desktop/GiphyClient.h"
#include "services/desktop/SharedFiles.h"

namespace beadline::services {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kLastRatingPromptKey = "rating.lastPromptUtcMicros";
// Widened before multiplying, because 86,400,000,000 does not fit in 32 bits.
constexpr int64_t kMicrosPerDay = int64_t(86400) * 1000000;

}  // namespace

// The settings parameter is moved from first, so the members after it read settings_ instead. That
// relies on settings_ being declared before dialogs_ and ads_ in the class. The clock keeps a
// reference to the world, which must outlive this object.
DesktopServices::DesktopServices(engine::World& world, DesktopSettings settings)
    : MobileServices([&world] { return world.time().realtimeSinceStartup(); }),
      world_(world),
      settings_(std::move(settings)),
      dialogs_(settings_.dialogPresenter),
      ads_(HouseAds::Timing{settings_.adLoadSeconds, settings_.interstitialSeconds,
                            settings_.rewardedSeconds},
           settings_.autoLoadAds) {
    // Runs here so that it is done before any upload thread can start.
    GiphyClient::GlobalInit();
    dataFolder_ = settings_.dataFolder;
    // An explicit folder wins over the preference store's. A read-only store counts too: it still
    // has a path, and so a place for the files.
    if (dataFolder_.empty() && (world.prefs().persistent() || world.prefs().readOnly()) &&
        !world.prefs().path().empty()) {
        // A store at "save/prefs.json" gives "save"; a bare "prefs.json" has no parent and gives
        // ".", which keeps the folder from looking unset below.
        fs::path parent = fs::path(world.prefs().path()).parent_path();
        dataFolder_ = parent.empty() ? std::string(".") : parent.string();
    }
    if (dataFolder_.empty()) {
        // No data folder: nothing of this run is meant to last.
        database_ = ServicesDatabase::Open("");
        // Pictures and clips still need a folder. The error code keeps a failed lookup from
        // throwing; the current folder then stands in for the temporary one.
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        dataFolder_ = ((ec ? fs::path(".") : temp) / "beadline-services").string();
    } else {
        database_ = ServicesDatabase::Open((fs::path(dataFolder_) / kDatabaseFile).string());
    }
}

// Shut down here and not left to the base class: once this destructor has finished, a virtual call
// no longer reaches ShutdownImpl, and the members the jobs use are gone.
DesktopServices::~DesktopServices() {
    Shutdown();
}

std::string DesktopServices::sharedFolder() const {
    return (fs::path(dataFolder_) / kSharedFolder).string();
}

std::string DesktopServices::clipsFolder() const {
    return (fs::path(dataFolder_) / kClipsFolder).string();
}

// Wall-clock time, for stamps that are compared across runs. The ad timers use Now() instead,
// which starts again with each run.
int64_t DesktopServices::UtcMicros() const {
    return world_.app().UtcNow().ToUnixMicros();
}

// --- life cycle ---

void DesktopServices::InitializeImpl() {
    if (settings_.autoLoadAds) {
        ads_.Load(AdKind::Interstitial, Now());
        ads_.Load(AdKind::Rewarded, Now());
    }
    // A later request to sign in finds signedIn_ set and does nothing.
    if (settings_.autoInitGameServices) InitializeGameServicesImpl();
}

void DesktopServices::TickImpl() {
    jobs_.Reap();
    PostAdOutcomes(ads_.Tick(Now()));
}

// Blocks until every running job has noticed the flag and returned. The flag is not cleared again,
// so a job started afterwards would find itself cancelled at once.
void DesktopServices::ShutdownImpl() {
    jobs_.CancelAndJoinAll();
}

// --- ads ---

void DesktopServices::PostAdOutcomes(const std::vector<HouseAds::Outcome>& outcomes) {
    // Both the tick and an early close end up here, so an ad's end is reported the same way
    // whichever caused it.
    for (HouseAds::Outcome o : outcomes) {
        switch (o) {
            case HouseAds::Outcome::InterstitialLoaded:
                PostAnswer("InterstitialAdLoaded", {{"network", kNetwork}});
                break;
            case HouseAds::Outcome::RewardedLoaded:
                PostAnswer("RewardedAdLoaded", {{"network", kNetwork}});
                break;
            case HouseAds::Outcome::InterstitialClosed:
                PostInterstitialAdCompleted(kNetwork, kPlacement);
                break;
            case HouseAds::Outcome::RewardedCompleted:
                PostRewardedAdCompleted(kNetwork, kPlacement);
                break;
            case HouseAds::Outcome::RewardedSkipped:
                // Kept apart from completion so that the game can withhold the reward.
                PostRewardedAdSkipped(kNetwork, kPlacement);
                break;
        }
    }
}

// Uses the time of the call, not of the last tick.
AdView DesktopServices::adView() const {
    return ads_.View(Now());
}

void DesktopServices::ShowBannerAdImpl(BannerAdPosition position) {
    banner_ = {true, position};
}

// The position stays as it was; showing the banner again sets it anew.
void DesktopServices::HideBannerAdImpl() {
    banner_.visible = false;
}

void DesktopServices::LoadInterstitialAdImpl() {
    ads_.Load(AdKind::Interstitial, Now());
}

bool DesktopServices::IsInterstitialAdReadyImpl() {
    return ads_.IsReady(AdKind::Interstitial, Now());
}

// Answers whether the ad came up or not. The end of a shown ad is reported later, from the tick or
// from CloseAdImpl.
void DesktopServices::ShowInterstitialAdImpl() {
    bool shown = ads_.Show(AdKind::Interstitial, Now());
    PostAnswer(shown ? "InterstitialAdShown" : "InterstitialAdNotShown", {{"network", kNetwork}});
}

void DesktopServices::LoadRewardedAdImpl() {
    ads_.Load(AdKind::Rewarded, Now());
}

bool DesktopServices::IsRewardedAdReadyImpl() {
    return ads_.IsReady(AdKind::Rewarded, Now());
}

// Being shown earns nothing yet: with the default 5 seconds, an ad shown at 10.0 has its countdown
// end at 15.0, and the tick reports the outcome.
void DesktopServices::ShowRewardedAdImpl() {
    bool shown = ads_.Show(AdKind::Rewarded, Now());
    PostAnswer(shown ? "RewardedAdShown" : "RewardedAdNotShown", {{"network", kNetwork}});
}

// Closing yields its outcomes at once, so they are posted here without waiting for the next tick.
void DesktopServices::CloseAdImpl() {
    PostAdOutcomes(ads_.Close(Now()));
}

// --- game services ---

void DesktopServices::InitializeGameServicesImpl() {
    // A repeated request must not announce the same sign-in twice.
    if (signedIn_) return;
    signedIn_ = true;
    PostUserSignedIn(settings_.playerName);
}

// The match is exact, including case; with no leaderboards set, every name is unknown.
bool DesktopServices::KnownLeaderboard(const std::string& name) const {
    return std::find(settings_.leaderboards.begin(), settings_.leaderboards.end(), name) !=
           settings_.leaderboards.end();
}

void DesktopServices::ReportScoreImpl(int64_t score, const std::string& leaderboardName) {
    std::string refusal;
    if (!signedIn_)
        refusal = "not signed in";
    else if (!KnownLeaderboard(leaderboardName))
        refusal = "unknown leaderboard";
    if (!refusal.empty()) {
        engine::Log::Warning("score " + std::to_string(score) + " for leaderboard \"" +
                             leaderboardName + "\" refused: " + refusal);
        PostAnswer("ScoreReportRefused", {{"leaderboard", leaderboardName}, {"reason", refusal}});
        return;
    }
    // A run the database did not keep is still answered as reported, with "kept" false; only the
    // checks above refuse one.
    bool kept = database_->AddScore(leaderboardName, settings_.playerName, score, UtcMicros(),
                                    settings_.keptScoresPerLeaderboard);
    PostAnswer("ScoreReported",
               {{"leaderboard", leaderboardName}, {"score", score}, {"kept", kept}});
    // An open leaderboard screen shows the new run.
    if (screen_.showing == GameServicesScreenKind::Leaderboard &&
        screen_.leaderboard == leaderboardName)
        screen_.scores = database_->TopScores(leaderboardName, settings_.leaderboardRows);
}

// Every request gets its answer: a player not signed in or an unknown leaderboard yields an empty
// record, so the caller is not left waiting on the request number.
void DesktopServices::LoadLocalUserScoreImpl(uint64_t request, const std::string& leaderboardName) {
    std::optional<ScoreRecord> record;
    if (signedIn_ && KnownLeaderboard(leaderboardName))
        record = database_->BestScore(leaderboardName, settings_.playerName);
    PostScoreLoaded(request, leaderboardName, record);
}

void DesktopServices::UnlockAchievementImpl(const std::string& achievementName) {
    if (!signedIn_ || achievementName.empty()) {
        std::string reason = signedIn_ ? "no achievement name" : "not signed in";
        engine::Log::Warning("achievement \"" + achievementName + "\" refused: " + reason);
        PostAnswer("AchievementRefused", {{"achievement", achievementName}, {"reason", reason}});
        return;
    }
    // The name is not checked against the settings' list, unlike a leaderboard's. Unlocking again
    // is answered too, with "new" as the database reports it.
    bool isNew = database_->UnlockAchievement(achievementName, UtcMicros());
    PostAnswer("AchievementUnlocked", {{"achievement", achievementName}, {"new", isNew}});
}

void DesktopServices::ShowLeaderboardUIImpl() {
    // A refusal is only logged, and a screen that is already open stays as it was.
    if (!signedIn_ || settings_.leaderboards.empty()) {
        engine::Log::Warning("leaderboard screen not shown: " +
                             std::string(signedIn_ ? "no leaderboard" : "not signed in"));
        return;
    }
    // Cleared first so that no achievement rows linger from the other screen.
    screen_ = {};
    screen_.showing = GameServicesScreenKind::Leaderboard;
    // The request names no leaderboard, so the first one in the settings is shown.
    screen_.leaderboard = settings_.leaderboards.front();
    screen_.scores = database_->TopScores(screen_.leaderboard, settings_.leaderboardRows);
}

void DesktopServices::ShowAchievementsUIImpl() {
    if (!signedIn_) {
        engine::Log::Warning("achievement screen not shown: not signed in");
        return;
    }
    screen_ = {};
    screen_.showing = GameServicesScreenKind::Achievements;
    std::vector<std::string> unlocked = database_->UnlockedAchievements();
    auto isUnlocked = [&](const std::string& name) {
        return std::find(unlocked.begin(), unlocked.end(), name) != unlocked.end();
    };
    // Listed achievements come first, in the settings' order, then unlocked ones the settings
    // don't list. With A and B listed and B and C unlocked, the screen shows A locked, B unlocked,
    // C unlocked.
    for (const std::string& name : settings_.achievements)
        screen_.achievements.push_back({name, isUnlocked(name)});
    for (const std::string& name : unlocked)
        if (std::find(settings_.achievements.begin(), settings_.achievements.end(), name) ==
            settings_.achievements.end())
            screen_.achievements.push_back({name, true});
}

// --- rating prompt ---

bool DesktopServices::CanRequestRatingImpl() {
    std::optional<int64_t> last = database_->GetState(kLastRatingPromptKey);
    // No stamp means no prompt has been recorded yet.
    if (!last) return true;
    int64_t now = UtcMicros();
    // A prompt stamped in the future comes from a clock that was wrong then; it must not
    // block prompts until that date.
    if (*last > now) return true;
    // With the default 3 days the gap must reach 259,200,000,000 microseconds; exactly that much
    // is enough. A negative setting counts as 0, which allows a prompt every time.
    return now - *last >= int64_t(std::max(0, settings_.ratingIntervalDays)) * kMicrosPerDay;
}

void DesktopServices::RequestRatingImpl() {
    // Checked again here, so the limit holds even when the game asks without calling
    // CanRequestRating first.
    if (!CanRequestRatingImpl()) {
        PostAnswer("RatingPromptNotShown", {{"reason", "limit"}});
        return;
    }
    // The limit counts prompts shown, whatever the player answers.
    database_->SetState(kLastRatingPromptKey, UtcMicros());
    // The time is already stored when the dialog opens, so a run that ends while it is up has
    // still used its prompt.
    AlertRequest prompt{
        settings_.ratingTitle, settings_.ratingMessage, {settings_.ratingYes, settings_.ratingNo}};
    // Button 0 is the yes. The fallback is 1, the no, so a run without a display never opens the
    // store page.
    bool rate = dialogs_.Show(prompt, 1) == 0;
    if (rate) {
        if (settings_.ratingLink.empty())
            engine::Log::Warning("rating prompt: no store link is set");
        else
            world_.app().OpenURL(settings_.ratingLink);
    }
    // Reports the player's choice, even when there was no link to open.
    PostAnswer("RatingPromptAnswered", {{"rate", rate}});
}

// --- sharing ---

void DesktopServices::SharePictureImpl(const ImageView& picture, const std::string&,
                                       const std::string& message, const std::string&) {
    // The given file name is not used for the file: outside text never names a path.
    std::error_code ec;
    // The result is not checked here: a folder that could not be made shows up as a failed write
    // below.
    fs::create_directories(sharedFolder(), ec);
    std::string path =
        SharedFiles::NewPath(sharedFolder(), "picture", ".png", UtcMicros(), fileSerial_);
    std::string error;
    if (!SharedFiles::WritePng(picture, path, error)) {
        engine::Log::Warning("sharing the picture failed: " + error);
        PostAnswer("SharePictureFailed", {{"error", error}});
        return;
    }
    std::string text = "The picture was saved to " + path;
    if (!message.empty()) text = message + "\n\n" + text;
    dialogs_.Show(AlertRequest{"Shared", text, {"OK"}}, 0);
    PostAnswer("PictureShared", {{"path", path}});
}

void DesktopServices::ShareTextImpl(const std::string& text, const std::string&, bool isLink) {
    const char* what = isLink ? "link" : "text";
    // SDL's clipboard belongs to its video part, so that is checked before the call; SDL returns 0
    // on success.
    bool copied = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
    // The text is repeated in the note, so the player can still read it when copying failed.
    std::string note = copied ? std::string("The ") + what + " was copied to the clipboard: " + text
                              : std::string("The ") + what +
                                    " could not be put on the clipboard (no display): " + text;
    dialogs_.Show(AlertRequest{"Shared", note, {"OK"}}, 0);
    PostAnswer(isLink ? "LinkShared" : "TextShared", {{"clipboard", copied}});
}

// --- GIF export ---

void DesktopServices::ExportGifImpl(uint64_t job, std::shared_ptr<const ClipFrames> frames,
                                    const GifExportOptions& options) {
    std::error_code ec;
    fs::create_directories(clipsFolder(), ec);
    // A generated name, whatever the options say: the given name is only a hint.
    std::string path =
        SharedFiles::NewPath(clipsFolder(), "clip", ".gif", UtcMicros(), fileSerial_);
    // Copied out because the job may outlive the options, which are only a reference. The frames
    // are shared and stay alive as long as the job holds them.
    int loop = options.loop, quality = options.quality;
    jobs_.Start(options.priority, [this, job, frames = std::move(frames), path, loop,
                                   quality](const std::atomic<bool>& cancel) {
        GifEncoder::Result r =
            GifEncoder::Write(*frames, path, loop, quality, cancel,
                              [this, job](float f) { PostExportProgress(job, f); });
        // Cancelling happens only at shutdown, so neither success nor failure is posted.
        if (r.cancelled) return;
        if (r.ok)
            PostExportCompleted(job, path);
        else
            PostExportFailed(job, r.error);
    });
}

// --- Giphy upload ---

void DesktopServices::UploadToGiphyImpl(uint64_t job, const GiphyUploadParams& params,
                                        const std::optional<GiphyCredentials>& credentials) {
    GiphyClient::Request request;
    request.endpoint = settings_.giphyEndpoint;
    request.linkBase = settings_.giphyLinkBase;
    request.params = params;
    // Credentials are taken as a pair: given ones replace both name and key, and an empty key
    // among them is not filled in from the settings.
    request.credentials = credentials
                              ? *credentials
                              : GiphyCredentials{settings_.giphyUsername, settings_.giphyApiKey};
    // Refused before a thread is started. The message names the setting and carries no
    // credentials.
    if (request.credentials.apiKey.empty()) {
        const char* error = "no Giphy API key is set (giphyApiKey), so nothing was uploaded";
        engine::Log::Warning(std::string("Giphy upload: ") + error);
        PostUploadFailed(job, error);
        return;
    }
    // The request is moved into the job, so the thread works on its own copy and reads no settings
    // while it runs.
    jobs_.Start(ThreadPriority::Normal,
                [this, job, request = std::move(request)](const std::atomic<bool>& cancel) {
                    GiphyClient::Result r = GiphyClient::Upload(
                        request, cancel, [this, job](float f) { PostUploadProgress(job, f); });
                    if (r.cancelled) return;
                    if (r.ok)
                        PostUploadCompleted(job, r.link);
                    else
                        PostUploadFailed(job, r.error);
                });
}

// --- alerts ---

void DesktopServices::ShowAlertImpl(uint64_t alert, const AlertRequest& request) {
    // Without a display the last button is taken: the cancel of a two-button question, so
    // that nobody "agrees" to quit a headless run.
    int answer = dialogs_.Show(request, static_cast<int>(request.buttons.size()) - 1);
    // The answer is already known here, but it is posted so that it reaches the game along with
    // the other answers.
    PostAlertClosed(alert, answer);
}

}  // namespace beadline::services
