/*
 * Stands between the game and a backend: a typical request checks that the layer is still running,
 * traces itself and then calls the matching Impl method. Requests with a callback first store it
 * in a map under a fresh id, and the backend hands that id back with its answer. Answers travel
 * through a Post helper into the queue, where they wait for Pump to trace them and run the stored
 * callback or raise an event on the main thread. The maps are touched only on the main thread, so
 * they need no lock; the queue is the one point where worker threads come in. Shutdown ends this
 * flow for good, as nothing resets its flag.
 */
#include "services/MobileServices.h"

#include <algorithm>
#include <utility>

#include "engine/scene/GameObject.h"
#include "services/ClipPlayer.h"

namespace beadline::services {

using nlohmann::json;

namespace {

// Two-way choice: a value other than Top is traced as "Bottom".
const char* PositionName(BannerAdPosition p) {
    return p == BannerAdPosition::Top ? "Top" : "Bottom";
}

// The switch has no default, so a compiler can warn when a new enumerator is left out. The return
// after it covers a value cast from outside the enumerators.
const char* PriorityName(ThreadPriority p) {
    switch (p) {
        case ThreadPriority::Low:
            return "Low";
        case ThreadPriority::BelowNormal:
            return "BelowNormal";
        case ThreadPriority::Normal:
            return "Normal";
        case ThreadPriority::AboveNormal:
            return "AboveNormal";
        case ThreadPriority::High:
            return "High";
    }
    return "Normal";
}

}  // namespace

// Goes through SetClock so that a null clock gets the same fallback here as it does later.
MobileServices::MobileServices(Clock clock) {
    SetClock(std::move(clock));
}

// Does not shut the backend down. By the time a base destructor runs, the derived part is gone and
// its ShutdownImpl can no longer be reached, so Shutdown has to be called while the whole object
// still exists.
MobileServices::~MobileServices() = default;

// Keeps clock_ callable: an empty function is replaced by one that stays at 0.0, so Now() needs no
// check and does not throw bad_function_call. The recorder reads time through Now(), so a clock
// set later reaches an existing recorder too.
void MobileServices::SetClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock([] { return 0.0; });
}

// --- frame loop ---

void MobileServices::Pump() {
    // Handlers run inside Drain, and one that calls Pump would otherwise start a nested tick and
    // deliver newer answers in the middle of the current batch. The inner call simply returns.
    if (shutDown_ || pumping_) return;
    pumping_ = true;
    // Ticking comes before draining, so an answer the backend posts from its timers is delivered
    // in this same Pump and not a frame later.
    TickImpl();
    // Holding stops delivery only: timers still run, and answers pile up in order until a Pump
    // after the hold is lifted.
    if (!holdAnswers_) queue_.Drain();
    pumping_ = false;
}

void MobileServices::Shutdown() {
    if (shutDown_) return;
    // Set before the backend is stopped, so guarded requests made during the teardown are refused
    // and a nested Shutdown returns at once.
    shutDown_ = true;
    // The backend stops before the queue closes. Answers it posts while stopping still enter the
    // queue, and Close then drops them undelivered and untraced.
    ShutdownImpl();
    queue_.Close();
    // Requests still open here get neither a success nor a failure callback. If a handler called
    // Shutdown, the rest of the batch being drained still runs, but its lookups find these maps
    // empty and do nothing.
    exports_.clear();
    uploads_.clear();
    scoreLoads_.clear();
    alerts_.clear();
    TraceRequest("Shutdown");
}

// --- tracing ---

void MobileServices::TraceRequest(const std::string& call, json fields) {
    // Observers can rely on getting a JSON object: null, an array or a plain value becomes {}.
    if (!fields.is_object()) fields = json::object();
    OnTraced(false, call, fields);
    if (traceSink_) traceSink_(call, fields);
}

// Runs from a queued item, so an answer shows up in the trace when it is delivered, not when the
// backend posted it. OnTraced gets true to tell answers from requests; the sink gets no such flag.
void MobileServices::TraceAnswer(const std::string& call, const json& fields) {
    OnTraced(true, call, fields);
    if (traceSink_) traceSink_(call, fields);
}

// The one way into the queue for answers. The text and fields move into the closure, so the
// posting thread shares no strings with the main thread. Tracing and delivery are one item, which
// puts the trace line right before its callback. After Shutdown the queue refuses the item and the
// answer vanishes without a trace.
void MobileServices::PostAnswer(std::string call, json fields, std::function<void()> deliver) {
    if (!fields.is_object()) fields = json::object();
    queue_.Post(
        [this, call = std::move(call), fields = std::move(fields), deliver = std::move(deliver)] {
            TraceAnswer(call, fields);
            // An empty deliver is allowed and makes the answer a trace line only, as for
            // SignInFailed and SharePictureFailed.
            if (deliver) deliver();
        });
}

// --- own initialisation ---

void MobileServices::Initialize() {
    if (shutDown_) return;
    // Traced before the early return, so a repeated call is visible with "already" true although
    // the backend is not called again.
    TraceRequest("Initialize", {{"already", initialized_}});
    if (initialized_) return;
    // Set before the backend starts, so a nested Initialize cannot start it twice. IsInitialized
    // therefore means that initialisation was requested, not that the backend has finished it.
    initialized_ = true;
    InitializeImpl();
}

bool MobileServices::IsInitialized() {
    TraceRequest("IsInitialized", {{"initialized", initialized_}});
    return initialized_;
}

// --- ads ---

void MobileServices::ShowBannerAd(BannerAdPosition position) {
    if (shutDown_) return;
    TraceRequest("ShowBannerAd", {{"position", PositionName(position)}});
    ShowBannerAdImpl(position);
}

void MobileServices::HideBannerAd() {
    if (shutDown_) return;
    TraceRequest("HideBannerAd");
    HideBannerAdImpl();
}

void MobileServices::LoadInterstitialAd() {
    if (shutDown_) return;
    TraceRequest("LoadInterstitialAd");
    LoadInterstitialAdImpl();
}

// Unlike the show and load requests, the readiness queries are still traced after shutdown. They
// then answer false, and the short circuit keeps the stopped backend from being asked.
bool MobileServices::IsInterstitialAdReady() {
    bool ready = !shutDown_ && IsInterstitialAdReadyImpl();
    TraceRequest("IsInterstitialAdReady", {{"ready", ready}});
    return ready;
}

void MobileServices::ShowInterstitialAd() {
    if (shutDown_) return;
    TraceRequest("ShowInterstitialAd");
    ShowInterstitialAdImpl();
}

void MobileServices::LoadRewardedAd() {
    if (shutDown_) return;
    TraceRequest("LoadRewardedAd");
    LoadRewardedAdImpl();
}

bool MobileServices::IsRewardedAdReady() {
    bool ready = !shutDown_ && IsRewardedAdReadyImpl();
    TraceRequest("IsRewardedAdReady", {{"ready", ready}});
    return ready;
}

void MobileServices::ShowRewardedAd() {
    if (shutDown_) return;
    TraceRequest("ShowRewardedAd");
    ShowRewardedAdImpl();
}

void MobileServices::CloseAd() {
    if (shutDown_) return;
    TraceRequest("CloseAd");
    CloseAdImpl();
}

void MobileServices::PostInterstitialAdCompleted(std::string network, std::string placement) {
    // Built in its own statement because it copies the strings that the capture below moves away.
    // Within a single call the order of the arguments is not fixed, and the trace could receive
    // emptied strings. The other Post helpers that use a value twice do the same.
    json f = {{"network", network}, {"placement", placement}};
    PostAnswer("InterstitialAdCompleted", std::move(f),
               [this, network = std::move(network), placement = std::move(placement)] {
                   InterstitialAdCompleted.Raise(network, placement);
               });
}

void MobileServices::PostRewardedAdCompleted(std::string network, std::string placement) {
    json f = {{"network", network}, {"placement", placement}};
    PostAnswer("RewardedAdCompleted", std::move(f),
               [this, network = std::move(network), placement = std::move(placement)] {
                   RewardedAdCompleted.Raise(network, placement);
               });
}

void MobileServices::PostRewardedAdSkipped(std::string network, std::string placement) {
    json f = {{"network", network}, {"placement", placement}};
    PostAnswer("RewardedAdSkipped", std::move(f),
               [this, network = std::move(network), placement = std::move(placement)] {
                   RewardedAdSkipped.Raise(network, placement);
               });
}

// --- game services ---

void MobileServices::InitializeGameServices() {
    if (shutDown_) return;
    TraceRequest("InitializeGameServices");
    InitializeGameServicesImpl();
}

bool MobileServices::IsGameServicesInitialized() {
    bool yes = !shutDown_ && IsGameServicesInitializedImpl();
    TraceRequest("IsGameServicesInitialized", {{"initialized", yes}});
    return yes;
}

void MobileServices::PostUserSignedIn(std::string player) {
    // The player's name goes to the trace only; the event carries no arguments.
    PostAnswer("UserSignedIn", {{"player", std::move(player)}}, [this] { UserSignedIn.Raise(); });
}

void MobileServices::PostSignInFailed(std::string error) {
    PostAnswer("SignInFailed", {{"error", std::move(error)}});
}

void MobileServices::ReportScore(int64_t score, const std::string& leaderboardName) {
    if (shutDown_) return;
    TraceRequest("ReportScore", {{"score", score}, {"leaderboard", leaderboardName}});
    ReportScoreImpl(score, leaderboardName);
}

void MobileServices::LoadLocalUserScore(
    const std::string& leaderboardName,
    Callback<std::string, std::optional<ScoreRecord>> onLoaded) {
    if (shutDown_) return;
    // Score loads, exports, uploads and alerts draw from one counter that starts at 1. A score
    // load followed by an export gets ids 1 and 2, so an id identifies one request across the
    // maps.
    uint64_t id = NextId();
    TraceRequest("LoadLocalUserScore", {{"leaderboard", leaderboardName}, {"request", id}});
    // Stored before the backend is called, so the entry is in place however quickly the answer is
    // posted.
    scoreLoads_[id] = std::move(onLoaded);
    LoadLocalUserScoreImpl(id, leaderboardName);
}

void MobileServices::PostScoreLoaded(uint64_t request, std::string leaderboard,
                                     std::optional<ScoreRecord> record) {
    json f = {{"request", request}, {"leaderboard", leaderboard}, {"found", record.has_value()}};
    // "score" is present only when "found" is true, so a missing record is not mistaken for a
    // score of zero.
    if (record) f["score"] = record->value;
    PostAnswer("LocalUserScoreLoaded", std::move(f),
               [this, request, leaderboard = std::move(leaderboard), record = std::move(record)] {
                   auto it = scoreLoads_.find(request);
                   // A second answer to the same request, or one with an unknown id, ends here; it
                   // has been traced but calls nobody.
                   if (it == scoreLoads_.end()) return;
                   // Moved out and erased before the call, because the callback may load another
                   // score or shut the layer down, and both change this map.
                   auto callback = std::move(it->second);
                   scoreLoads_.erase(it);
                   callback(leaderboard, record);
               });
}

void MobileServices::UnlockAchievement(const std::string& achievementName) {
    if (shutDown_) return;
    TraceRequest("UnlockAchievement", {{"achievement", achievementName}});
    UnlockAchievementImpl(achievementName);
}

void MobileServices::ShowLeaderboardUI() {
    if (shutDown_) return;
    TraceRequest("ShowLeaderboardUI");
    ShowLeaderboardUIImpl();
}

void MobileServices::ShowAchievementsUI() {
    if (shutDown_) return;
    TraceRequest("ShowAchievementsUI");
    ShowAchievementsUIImpl();
}

void MobileServices::CloseGameServicesScreen() {
    if (shutDown_) return;
    TraceRequest("CloseGameServicesScreen");
    CloseGameServicesScreenImpl();
}

// --- rating ---

bool MobileServices::CanRequestRating() {
    bool yes = !shutDown_ && CanRequestRatingImpl();
    TraceRequest("CanRequestRating", {{"allowed", yes}});
    return yes;
}

void MobileServices::RequestRating() {
    if (shutDown_) return;
    TraceRequest("RequestRating");
    RequestRatingImpl();
}

// --- sharing ---

void MobileServices::SharePicture(const ImageView& picture, const std::string& fileName,
                                  const std::string& message, const std::string& subject) {
    if (shutDown_) return;
    TraceRequest("SharePicture", {{"width", picture.width},
                                  {"height", picture.height},
                                  {"fileName", fileName},
                                  {"message", message},
                                  {"subject", subject}});
    // The refusal takes the queued route like a backend's answer, so it appears at a later Pump.
    // SharePicture has no callback, so the game is not told directly.
    if (!picture.valid()) {
        PostAnswer("SharePictureFailed", {{"error", "no picture to share"}});
        return;
    }
    SharePictureImpl(picture, fileName, message, subject);
}

void MobileServices::ShareURL(const std::string& url, const std::string& subject) {
    if (shutDown_) return;
    TraceRequest("ShareURL", {{"url", url}, {"subject", subject}});
    // ShareURL and ShareText share one backend method; the last argument tells it whether the text
    // is a link.
    ShareTextImpl(url, subject, true);
}

void MobileServices::ShareText(const std::string& text, const std::string& subject) {
    if (shutDown_) return;
    TraceRequest("ShareText", {{"text", text}, {"subject", subject}});
    ShareTextImpl(text, subject, false);
}

// --- clips ---

ClipRecorder* MobileServices::GetRecorder() {
    TraceRequest("GetRecorder", {{"found", recorder_ != nullptr}});
    return recorder_.get();
}

// The new recorder is built before the old one is destroyed, and pointers returned earlier by
// GetRecorder or AddRecorder are dangling afterwards. The lambdas capture this, which works
// because the recorder is owned here and destroyed before the clock and trace sink declared ahead
// of it.
ClipRecorder* MobileServices::AddRecorder(const RecorderSetup& setup) {
    TraceRequest("AddRecorder", {{"width", setup.width},
                                 {"height", setup.height},
                                 {"fps", setup.fps},
                                 {"length", setup.lengthSeconds},
                                 {"autoHeight", setup.autoHeight}});
    recorder_ = std::make_unique<ClipRecorder>(
        setup, [this] { return Now(); },
        [this](const std::string& call, json fields) { TraceRequest(call, std::move(fields)); });
    return recorder_.get();
}

void MobileServices::ReleaseClip(const ClipRef& clip) {
    // A null clip is accepted and traced as 0.
    TraceRequest("ReleaseClip", {{"clip", clip ? clip->id() : 0}});
    if (clip) clip->Release();
}

ClipPlayer* MobileServices::AddClipPlayer(engine::GameObject* node) {
    TraceRequest("AddClipPlayer", {{"node", node ? node->name() : ""}});
    if (!node) return nullptr;
    ClipPlayer* player = node->AddComponent<ClipPlayer>();
    // Set after AddComponent has returned, so code that runs while the component is being added
    // cannot count on it.
    player->services = this;
    return player;
}

// --- GIF export ---

void MobileServices::ExportGif(const ClipRef& clip, const GifExportOptions& options,
                               GifExportCallbacks callbacks) {
    if (shutDown_) return;
    uint64_t job = NextId();
    TraceRequest("ExportGif", {{"job", job},
                               {"clip", clip ? clip->id() : 0},
                               {"frames", clip ? clip->frameCount() : 0},
                               {"fileName", options.fileName},
                               {"loop", options.loop},
                               {"quality", options.quality},
                               {"priority", PriorityName(options.priority)}});
    // Stored before the frames are checked, since PostExportFailed needs the entry to find the
    // callbacks. The entry also holds the clip, which is handed back with each callback, and it
    // counts as in flight until the final answer is delivered, not merely posted.
    exports_[job] = PendingExport{clip, std::move(callbacks)};
    // The shared pointer gives the backend its own hold on the frames, so they outlive the clip's
    // reference if the clip is released during the export.
    std::shared_ptr<const ClipFrames> frames = clip ? clip->frames() : nullptr;
    if (!frames || frames->frames.empty()) {
        // A released or empty clip has nothing to encode; say so instead of writing an empty
        // file and calling it a success.
        PostExportFailed(job, clip ? "the clip has no frames (released or empty)" : "no clip");
        return;
    }
    ExportGifImpl(job, std::move(frames), options);
}

void MobileServices::PostExportProgress(uint64_t job, float fraction) {
    // Clamped on the posting side so the trace and the callback see the same value: 1.2 becomes
    // 1.0 and -0.1 becomes 0.0.
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    PostAnswer("GifExportProgress", {{"job", job}, {"progress", fraction}}, [this, job, fraction] {
        auto it = exports_.find(job);
        // Progress leaves the entry in place because more answers follow. Progress that is
        // delivered after the final answer finds no entry and is ignored.
        if (it != exports_.end()) it->second.callbacks.progress(it->second.clip, fraction);
    });
}

void MobileServices::PostExportCompleted(uint64_t job, std::string path) {
    json f = {{"job", job}, {"path", path}};
    PostAnswer("GifExportCompleted", std::move(f), [this, job, path = std::move(path)] {
        auto it = exports_.find(job);
        if (it == exports_.end()) return;
        // Taken out of the map first, so exportsInFlight() no longer counts this job inside the
        // callback, and the local copy keeps the clip and callbacks alive during the call. The
        // first final answer wins: a failure after a completion finds nothing.
        PendingExport pending = std::move(it->second);
        exports_.erase(it);
        pending.callbacks.completed(pending.clip, path);
    });
}

void MobileServices::PostExportFailed(uint64_t job, std::string error) {
    json f = {{"job", job}, {"error", error}};
    PostAnswer("GifExportFailed", std::move(f), [this, job, error = std::move(error)] {
        auto it = exports_.find(job);
        if (it == exports_.end()) return;
        PendingExport pending = std::move(it->second);
        exports_.erase(it);
        pending.callbacks.failed(pending.clip, error);
    });
}

// --- Giphy upload ---

void MobileServices::UploadToGiphy(const GiphyUploadParams& params,
                                   GiphyUploadCallbacks callbacks) {
    // Passing no name and no key makes the full overload leave the credentials unset.
    UploadToGiphy(std::string(), std::string(), params, std::move(callbacks));
}

void MobileServices::UploadToGiphy(const std::string& username, const std::string& apiKey,
                                   const GiphyUploadParams& params,
                                   GiphyUploadCallbacks callbacks) {
    if (shutDown_) return;
    uint64_t job = NextId();
    // Both parts are needed. A name without a key counts as no channel, and the upload then goes
    // ahead with the backend's own credentials instead of failing.
    bool channel = !username.empty() && !apiKey.empty();
    // The credentials stay out of the trace: only whether a channel was named.
    TraceRequest("UploadToGiphy", {{"job", job},
                                   {"file", params.localImagePath},
                                   {"sourceImageUrl", params.sourceImageUrl},
                                   {"tags", params.tags},
                                   {"sourcePostUrl", params.sourcePostUrl},
                                   {"channel", channel}});
    // From here until a final answer is delivered IsGiphyBusy() is true, even for an upload
    // rejected just below. Several uploads may be open at once, each under its own job id.
    uploads_[job] = std::move(callbacks);
    // Either a file or a source link is enough; with both given, both are passed on and the
    // backend chooses.
    if (params.localImagePath.empty() && params.sourceImageUrl.empty()) {
        PostUploadFailed(job, "nothing to upload: no file and no source link");
        return;
    }
    std::optional<GiphyCredentials> credentials;
    if (channel) credentials = GiphyCredentials{username, apiKey};
    UploadToGiphyImpl(job, params, credentials);
}

void MobileServices::PostUploadProgress(uint64_t job, float fraction) {
    // Same range rule as for export progress: values outside 0..1 are pulled to the nearer end
    // before tracing.
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    PostAnswer("GiphyUploadProgress", {{"job", job}, {"progress", fraction}},
               [this, job, fraction] {
                   auto it = uploads_.find(job);
                   if (it != uploads_.end()) it->second.progress(fraction);
               });
}

void MobileServices::PostUploadCompleted(uint64_t job, std::string link) {
    json f = {{"job", job}, {"link", link}};
    PostAnswer("GiphyUploadCompleted", std::move(f), [this, job, link = std::move(link)] {
        auto it = uploads_.find(job);
        if (it == uploads_.end()) return;
        GiphyUploadCallbacks callbacks = std::move(it->second);
        // Not busy any more by the time the game hears the answer.
        uploads_.erase(it);
        callbacks.completed(link);
    });
}

void MobileServices::PostUploadFailed(uint64_t job, std::string error) {
    json f = {{"job", job}, {"error", error}};
    PostAnswer("GiphyUploadFailed", std::move(f), [this, job, error = std::move(error)] {
        auto it = uploads_.find(job);
        if (it == uploads_.end()) return;
        // Same order as on completion, so a failure handler can start a retry at once: the retry
        // gets a new id and a new entry, untouched by this one.
        GiphyUploadCallbacks callbacks = std::move(it->second);
        uploads_.erase(it);
        callbacks.failed(error);
    });
}

// --- alerts ---

void MobileServices::ShowAlert(const std::string& title, const std::string& message,
                               const std::string& button, Callback<int> onClosed) {
    if (shutDown_) return;
    uint64_t alert = NextId();
    // The default argument covers only an omitted label; this also covers one passed as empty, so
    // the single button has a text.
    AlertRequest request{title, message, {button.empty() ? std::string("OK") : button}};
    TraceRequest(
        "ShowAlert",
        {{"alert", alert}, {"title", title}, {"message", message}, {"buttons", request.buttons}});
    // The count is kept with the callback so that PostAlertClosed can check the index against the
    // buttons really shown.
    alerts_[alert] = PendingAlert{1, std::move(onClosed)};
    ShowAlertImpl(alert, request);
}

void MobileServices::ShowTwoButtonAlert(const std::string& title, const std::string& message,
                                        const std::string& button1, const std::string& button2,
                                        Callback<int> onClosed) {
    if (shutDown_) return;
    uint64_t alert = NextId();
    // Both labels are passed on as given, without the "OK" fallback of ShowAlert. Their order
    // fixes the result: button1 is index 0 and button2 is index 1.
    AlertRequest request{title, message, {button1, button2}};
    TraceRequest(
        "ShowTwoButtonAlert",
        {{"alert", alert}, {"title", title}, {"message", message}, {"buttons", request.buttons}});
    alerts_[alert] = PendingAlert{2, std::move(onClosed)};
    ShowAlertImpl(alert, request);
}

// The trace shows the index as the backend sent it, while the callback gets the checked one. With
// two buttons, -1 or 2 is traced unchanged and reaches the caller as 1; with one button, every
// index ends up as 0.
void MobileServices::PostAlertClosed(uint64_t alert, int buttonIndex) {
    PostAnswer(
        "AlertClosed", {{"alert", alert}, {"button", buttonIndex}}, [this, alert, buttonIndex] {
            auto it = alerts_.find(alert);
            if (it == alerts_.end()) return;
            // Removed before the call so the handler can open the next alert, and a second close
            // of the same alert is ignored.
            PendingAlert pending = std::move(it->second);
            alerts_.erase(it);
            // An answer outside the buttons shown would make the caller act on a button that does
            // not exist; it counts as the last (the cancel) button.
            int index = buttonIndex >= 0 && buttonIndex < pending.buttons ? buttonIndex
                                                                          : pending.buttons - 1;
            pending.onClosed(index);
        });
}

}  // namespace beadline::services
