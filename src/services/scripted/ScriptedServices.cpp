/*
 * Plays the platform's side of each service from public fields, with no real ad, dialog or upload
 * behind it. A request reads its fields at the moment it arrives and posts the answer straight
 * away, so a test must set them beforehand. Requests and answers come back through OnTraced into
 * one ordered list, which the counting and lookup methods filter by the answer flag. The signed-in
 * flag links sign-in with score loading.
 */
#include "services/scripted/ScriptedServices.h"

namespace beadline::services {

ScriptedServices::ScriptedServices(Clock clock) : MobileServices(std::move(clock)) {}

void ScriptedServices::OnTraced(bool answer, const std::string& call,
                                const nlohmann::json& fields) {
    lines_.push_back(Line{answer, call, fields});
}

std::vector<std::string> ScriptedServices::requestCalls() const {
    std::vector<std::string> calls;
    for (const Line& l : lines_)
        if (!l.answer) calls.push_back(l.call);
    return calls;
}

int ScriptedServices::CountRequests(const std::string& call) const {
    int n = 0;
    for (const Line& l : lines_)
        n += (!l.answer && l.call == call) ? 1 : 0;
    return n;
}

int ScriptedServices::CountAnswers(const std::string& call) const {
    int n = 0;
    for (const Line& l : lines_)
        n += (l.answer && l.call == call) ? 1 : 0;
    return n;
}

// Searches from the newest line back. The pointer leads into lines_, so the next traced call or
// ClearLines can leave it dangling; copy what is needed first.
const ScriptedServices::Line* ScriptedServices::LastRequest(const std::string& call) const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if (!it->answer && it->call == call) return &*it;
    return nullptr;
}

void ScriptedServices::InitializeImpl() {
    if (autoInitGameServices) InitializeGameServicesImpl();
}

void ScriptedServices::ShowBannerAdImpl(BannerAdPosition position) {
    banner_ = BannerView{true, position};
}

void ScriptedServices::HideBannerAdImpl() {
    banner_.visible = false;
}

// When no ad is ready nothing is posted at all, so a test sees the request without an answer.
void ScriptedServices::ShowInterstitialAdImpl() {
    if (interstitialReady) PostInterstitialAdCompleted(adNetwork, adPlacement);
}

void ScriptedServices::ShowRewardedAdImpl() {
    if (!rewardedReady) return;
    if (rewardedCompletes)
        PostRewardedAdCompleted(adNetwork, adPlacement);
    else
        PostRewardedAdSkipped(adNetwork, adPlacement);
}

// A second initialisation while signed in posts nothing, whereas calling SignIn directly posts an
// answer each time.
void ScriptedServices::InitializeGameServicesImpl() {
    if (signedIn_) return;
    SignIn();
}

void ScriptedServices::SignIn() {
    if (signInSucceeds) {
        signedIn_ = true;
        PostUserSignedIn("scripted player");
    } else {
        PostSignInFailed("sign-in refused (scripted)");
    }
}

// Not being signed in and having no record look the same to the caller: an empty record, still
// posted under the same request number.
void ScriptedServices::LoadLocalUserScoreImpl(uint64_t request,
                                              const std::string& leaderboardName) {
    auto it = scoreRecords.find(leaderboardName);
    std::optional<ScoreRecord> record;
    if (signedIn_ && it != scoreRecords.end()) record = it->second;
    PostScoreLoaded(request, leaderboardName, record);
}

void ScriptedServices::SharePictureImpl(const ImageView&, const std::string& fileName,
                                        const std::string&, const std::string&) {
    PostAnswer("PictureShared", {{"fileName", fileName}});
}

void ScriptedServices::ShareTextImpl(const std::string& text, const std::string&, bool isLink) {
    PostAnswer(isLink ? "LinkShared" : "TextShared", {{"text", text}});
}

void ScriptedServices::ExportGifImpl(uint64_t job, std::shared_ptr<const ClipFrames>,
                                     const GifExportOptions&) {
    // The progress steps go out in list order, before the single final answer; by default 0.5,
    // then 1.0, then the result.
    for (float p : exportAnswer.progress)
        PostExportProgress(job, p);
    if (exportAnswer.succeeds)
        PostExportCompleted(job, exportAnswer.result);
    else
        PostExportFailed(job, exportAnswer.error);
}

void ScriptedServices::UploadToGiphyImpl(uint64_t job, const GiphyUploadParams&,
                                         const std::optional<GiphyCredentials>&) {
    for (float p : uploadAnswer.progress)
        PostUploadProgress(job, p);
    if (uploadAnswer.succeeds)
        PostUploadCompleted(job, uploadAnswer.result);
    else
        PostUploadFailed(job, uploadAnswer.error);
}

// With alertAnswers {1, 2} the first alert closes with 1, the second with 2, and later ones with
// defaultAlertAnswer.
void ScriptedServices::ShowAlertImpl(uint64_t alert, const AlertRequest&) {
    int answer = defaultAlertAnswer;
    if (!alertAnswers.empty()) {
        answer = alertAnswers.front();
        alertAnswers.pop_front();
    }
    PostAlertClosed(alert, answer);
}

}  // namespace beadline::services
