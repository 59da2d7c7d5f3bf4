// The scripted backend and the layer's delivery rules: requests are recorded in order, every
// answer is the scripted one, and answers arrive only at Pump, on the main thread, to owners
// that still exist.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"
#include "services/scripted/ScriptedServices.h"

using namespace beadline::services;
using beadline::services::servicestest::SyntheticClip;

namespace {

// Subscribes a free-standing handler that lives as long as the event.
template <class... A, class F>
void Listen(engine::Event<A...>& event, F fn) {
    // With no owner and an empty key the handler is tied to no object, so whatever it captures
    // must still exist when the event is raised.
    event.Add(nullptr, engine::MethodKey{}, std::move(fn));
}

// Gives the tests an owner that can be destroyed while an answer is still waiting.
struct Listener : engine::Component {
    int calls = 0;
    void OnSignedIn() { ++calls; }
};

}  // namespace

TEST(ServicesScripted, RecordsRequestsInOrderAndAnswersOnlyAtPump) {
    ScriptedServices s;
    // The scripted record has value 120 at rank 3. The 80 reported below leaves it as it is, so
    // the load still answers 120.
    s.scoreRecords["Score"] = ScoreRecord{"Score", "scripted player", 120, 3};
    int signedIn = 0, completed = 0;
    // Filled by two event handlers and one callback, it shows the order of delivery across
    // different kinds of answer.
    std::vector<std::string> order;
    Listen(s.UserSignedIn, [&] {
        ++signedIn;
        order.push_back("signed in");
    });
    Listen(s.RewardedAdCompleted, [&](std::string network, std::string placement) {
        ++completed;
        EXPECT_EQ(network, "Scripted");
        EXPECT_EQ(placement, "Default");
        order.push_back("rewarded");
    });
    std::optional<ScoreRecord> loaded;
    // Also asks for the sign-in, whose answer therefore comes first.
    s.Initialize();
    s.ShowBannerAd(BannerAdPosition::Top);
    EXPECT_TRUE(s.IsRewardedAdReady());
    s.ShowRewardedAd();
    s.ReportScore(80, "Score");
    s.LoadLocalUserScore("Score", [&](std::string board, std::optional<ScoreRecord> r) {
        EXPECT_EQ(board, "Score");
        loaded = r;
        order.push_back("score");
    });
    s.UnlockAchievement("Score100");
    s.RequestRating();

    // Queries such as IsRewardedAdReady are recorded too, in the order of the calls.
    EXPECT_EQ(s.requestCalls(),
              (std::vector<std::string>{"Initialize", "ShowBannerAd", "IsRewardedAdReady",
                                        "ShowRewardedAd", "ReportScore", "LoadLocalUserScore",
                                        "UnlockAchievement", "RequestRating"}));
    EXPECT_EQ(s.LastRequest("ReportScore")->fields["score"], 80);
    EXPECT_EQ(s.LastRequest("ShowBannerAd")->fields["position"], "Top");
    // The banner is state and not an answer, so it shows before any Pump.
    EXPECT_TRUE(s.bannerView().visible);
    // Nothing is answered inside a request.
    EXPECT_EQ(signedIn + completed, 0);
    EXPECT_FALSE(loaded);

    s.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"signed in", "rewarded", "score"}));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value, 120);
    EXPECT_EQ(loaded->rank, 3);
    s.Pump();
    EXPECT_EQ(signedIn, 1);
    EXPECT_EQ(completed, 1);
}

TEST(ServicesScripted, AdAnswersFollowTheScript) {
    // The two inputs of the script and the number of events they must lead to.
    struct Case {
        bool ready, completes;
        int completed, skipped;
    };
    // In the last case the ad is not ready, so completes has no effect: neither event is raised,
    // since an ad that was not shown is not skipped either.
    for (const Case& c :
         {Case{true, true, 1, 0}, Case{true, false, 0, 1}, Case{false, true, 0, 0}}) {
        SCOPED_TRACE("ready=" + std::to_string(c.ready) +
                     " completes=" + std::to_string(c.completes));
        ScriptedServices s;
        s.rewardedReady = c.ready;
        s.rewardedCompletes = c.completes;
        s.interstitialReady = c.ready;
        int completed = 0, skipped = 0, interstitials = 0;
        Listen(s.RewardedAdCompleted, [&](std::string, std::string) { ++completed; });
        Listen(s.RewardedAdSkipped, [&](std::string, std::string) { ++skipped; });
        Listen(s.InterstitialAdCompleted, [&](std::string, std::string) { ++interstitials; });
        EXPECT_EQ(s.IsRewardedAdReady(), c.ready);
        s.ShowRewardedAd();
        s.ShowInterstitialAd();
        s.Pump();
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(skipped, c.skipped);
        // An interstitial depends on readiness alone; completes belongs to the rewarded ad.
        EXPECT_EQ(interstitials, c.ready ? 1 : 0);
    }
}

TEST(ServicesScripted, SignInAndScoreRecordsFollowTheScript) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "sign-in succeeds" : "sign-in refused");
        ScriptedServices s;
        s.signInSucceeds = succeeds;
        s.scoreRecords["Score"] = ScoreRecord{"Score", "p", 120, 1};
        int signedIn = 0;
        Listen(s.UserSignedIn, [&] { ++signedIn; });
        s.Initialize();
        s.Pump();
        EXPECT_EQ(signedIn, succeeds ? 1 : 0);
        EXPECT_EQ(s.IsGameServicesInitialized(), succeeds);
        // A refusal raises no UserSignedIn event but still counts as an answer.
        EXPECT_EQ(s.CountAnswers("SignInFailed"), succeeds ? 0 : 1);

        // A record only for a signed-in player, and only where one is scripted.
        int answers = 0;
        for (const char* board : {"Score", "Other"}) {
            // board is captured by value, because the callback runs at the later Pump, when the
            // loop has moved on.
            s.LoadLocalUserScore(board, [&, board](std::string name, std::optional<ScoreRecord> r) {
                ++answers;
                EXPECT_EQ(name, board);
                // Of the four combinations only a signed-in player asking for Score gets a record.
                EXPECT_EQ(r.has_value(), succeeds && name == "Score");
            });
        }
        s.Pump();
        // Both boards are answered in either case; a missing record is an empty optional, not
        // silence.
        EXPECT_EQ(answers, 2);
    }
}

TEST(ServicesScripted, ExportAndUploadFollowTheScript) {
    struct Case {
        bool exportSucceeds, uploadSucceeds;
    };
    for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE("export " + std::to_string(c.exportSucceeds) + " upload " +
                     std::to_string(c.uploadSucceeds));
        ScriptedServices s;
        // In order: whether it succeeds, the path for success, the error for failure and the
        // progress values to report.
        s.exportAnswer = {c.exportSucceeds, "clips/a.gif", "disk full", {0.25f, 0.75f, 1.0f}};
        s.uploadAnswer = {c.uploadSucceeds, "https://giphy.com/gifs/xyz", "HTTP 500", {0.5f}};
        std::vector<std::string> events;
        ClipRef clip = SyntheticClip(4, 4, 3, 10);
        s.ExportGif(
            clip, {"animated_screenshot"},
            {.progress =
                 [&](ClipRef c2, float f) {
                     EXPECT_EQ(c2, clip);
                     // to_string gives six decimals, so four characters keep two of them: 0.25
                     // becomes 0.250000 and then 0.25.
                     events.push_back("export " + std::to_string(f).substr(0, 4));
                 },
             .completed = [&](ClipRef, std::string path) { events.push_back("exported " + path); },
             .failed = [&](ClipRef, std::string e) { events.push_back("export failed " + e); }});
        s.UploadToGiphy(
            {"clips/a.gif", "", "a, b", ""},
            {.progress =
                 [&](float f) { events.push_back("upload " + std::to_string(f).substr(0, 4)); },
             .completed = [&](std::string link) { events.push_back("uploaded " + link); },
             .failed = [&](std::string e) { events.push_back("upload failed " + e); }});
        EXPECT_TRUE(s.IsGiphyBusy());
        EXPECT_TRUE(events.empty());
        s.Pump();
        EXPECT_FALSE(s.IsGiphyBusy());
        // Progress is reported before the ending, on failure as well as success, and the export's
        // answers all come before the upload's.
        std::vector<std::string> expected{
            "export 0.25",
            "export 0.75",
            "export 1.00",
            c.exportSucceeds ? "exported clips/a.gif" : "export failed disk full",
            "upload 0.50",
            c.uploadSucceeds ? "uploaded https://giphy.com/gifs/xyz" : "upload failed HTTP 500"};
        EXPECT_EQ(events, expected);
    }
}

TEST(ServicesScripted, ExportOfAReleasedClipFailsInsteadOfSucceeding) {
    ScriptedServices s;
    ClipRef clip = SyntheticClip(4, 4, 3, 10);
    s.ReleaseClip(clip);
    std::string failure;
    bool completed = false;
    s.ExportGif(clip, {},
                {.completed = [&](ClipRef, std::string) { completed = true; },
                 .failed = [&](ClipRef, std::string e) { failure = e; }});
    // A null clip must not stop the request either; the failure callback expects to be given the
    // same null.
    s.ExportGif(nullptr, {}, {.failed = [&](ClipRef c, std::string) { EXPECT_EQ(c, nullptr); }});
    s.Pump();
    EXPECT_FALSE(completed);
    EXPECT_NE(failure.find("no frames"), std::string::npos) << failure;
    // A failed export is finished too, so none may stay in flight.
    EXPECT_EQ(s.exportsInFlight(), 0u);
}

TEST(ServicesScripted, AlertAnswersInOrderAndNeverOutsideTheButtons) {
    ScriptedServices s;
    // One value is taken per alert, in order; the fourth alert finds the list used up and gets the
    // default 0.
    s.alertAnswers = {1, 0, 7};
    s.defaultAlertAnswer = 0;
    std::vector<int> answers;
    auto record = [&](int i) { answers.push_back(i); };
    s.ShowTwoButtonAlert("Exit Game", "Are you sure you want to exit?", "Yes", "No", record);
    s.ShowTwoButtonAlert("Exit Game", "Are you sure you want to exit?", "Yes", "No", record);
    // 7 names no button of a two-button alert: it counts as the cancel button.
    s.ShowTwoButtonAlert("Exit Game", "Are you sure you want to exit?", "Yes", "No", record);
    s.ShowAlert("Upload Failed", "Uploading to Giphy has failed with error x", "OK", record);
    s.Pump();
    // 1 and 0 pass through, 7 becomes 1, the last button of two, and the default gives the final
    // 0.
    EXPECT_EQ(answers, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(s.LastRequest("ShowAlert")->fields["title"], "Upload Failed");
}

TEST(ServicesScripted, CallbacksOfDestroyedOwnersAreDropped) {
    engine::World world;
    ScriptedServices s;
    engine::GameObject* screen = world.CreateGameObject("share screen");
    Listener* owner = screen->AddComponent<Listener>();
    s.UserSignedIn.Subscribe(owner, &Listener::OnSignedIn);
    int uploads = 0;
    // Bound to an owner, the callback goes with it; the next upload has none and so is still
    // called.
    s.UploadToGiphy({"a.gif", "", "", ""}, {.completed = {owner, [&](std::string) { ++uploads; }}});
    int unowned = 0;
    s.UploadToGiphy({"a.gif", "", "", ""}, {.completed = [&](std::string) { ++unowned; }});
    s.Initialize();
    // The scene reloads while the answers are on their way.
    world.DestroyImmediate(screen);
    s.Pump();
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(unowned, 1);
    // Both uploads are answered as far as the layer is concerned; just the call into the destroyed
    // owner is left out, so the busy state ends too.
    EXPECT_EQ(s.CountAnswers("GiphyUploadCompleted"), 2);
    EXPECT_FALSE(s.IsGiphyBusy());
}

TEST(ServicesScripted, AnswersAskedForDuringPumpWaitForTheNextPump) {
    ScriptedServices s;
    int first = 0, second = 0;
    s.ShowAlert("a", "b", "OK", [&](int) {
        ++first;
        // Asked from inside a running Pump, so it must wait; otherwise a callback that asks again
        // could keep one Pump going without end.
        s.ShowAlert("c", "d", "OK", [&](int) { ++second; });
    });
    s.Pump();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    s.Pump();
    EXPECT_EQ(second, 1);
}

TEST(ServicesScripted, HeldAnswersWaitUntilReleased) {
    ScriptedServices s;
    s.HoldAnswers(true);
    int done = 0;
    s.UploadToGiphy({"a.gif", "", "", ""}, {.completed = [&](std::string) { ++done; }});
    s.Pump();
    // Held answers leave the upload unfinished, so it still counts as busy.
    EXPECT_TRUE(s.IsGiphyBusy());
    EXPECT_EQ(done, 0);
    // The answers still need a Pump after the release.
    s.ReleaseAnswers();
    s.Pump();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(s.IsGiphyBusy());
}

TEST(ServicesScripted, ShutdownDropsPendingAnswersAndLaterRequests) {
    ScriptedServices s;
    int done = 0;
    s.UploadToGiphy({"a.gif", "", "", ""}, {.completed = [&](std::string) { ++done; }});
    s.Shutdown();
    // Shutdown may be called twice.
    s.Shutdown();
    s.ShowAlert("a", "b", "OK", [&](int) { ++done; });
    s.Pump();
    EXPECT_EQ(done, 0);
    // After Shutdown a request is not even recorded, let alone answered.
    EXPECT_EQ(s.CountRequests("ShowAlert"), 0);
    // The dropped upload is no longer busy although its callback was not called.
    EXPECT_FALSE(s.IsGiphyBusy());
}

TEST(ServicesScripted, TraceCarriesRequestsAndAnswersButNoCredentials) {
    ScriptedServices s;
    std::vector<std::string> lines;
    s.SetTraceSink([&](const std::string& call, const nlohmann::json& fields) {
        lines.push_back(call + " " + fields.dump());
    });
    // The trace has to say that a channel was given without giving its name, hence the flag
    // checked below.
    s.UploadToGiphy("channel-name-xyz", "k3y-SECRET-123", {"a.gif", "", "korvex, mobile, game", ""},
                    {});
    s.Pump();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rfind("UploadToGiphy ", 0), 0u);
    EXPECT_NE(lines.front().find("\"channel\":true"), std::string::npos);
    EXPECT_EQ(lines.back().rfind("GiphyUploadCompleted ", 0), 0u);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("k3y-SECRET-123"), std::string::npos) << l;
        EXPECT_EQ(l.find("channel-name-xyz"), std::string::npos) << l;
    }
}

TEST(ServicesScripted, TheWorldPumpsOncePerFrameOnTheMainThread) {
    engine::World world;
    // The system takes ownership; Find must lead to the same services object, not to a second one.
    auto* system = world.AddSystem<ServicesSystem>(std::make_unique<ScriptedServices>());
    MobileServices* s = ServicesSystem::Find(world);
    ASSERT_EQ(s, &system->services());
    std::thread::id main = std::this_thread::get_id(), answeredOn;
    int answers = 0;
    // The callback notes its thread, which is compared with the one that steps the world.
    s->ShowAlert("a", "b", "OK", [&](int) {
        ++answers;
        answeredOn = std::this_thread::get_id();
    });
    EXPECT_EQ(answers, 0);
    world.Step();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answeredOn, main);
    world.app().Quit();
    // The frame after Quit shuts the services down without a direct call to Shutdown.
    world.Step();
    EXPECT_TRUE(s->isShutDown());
}
