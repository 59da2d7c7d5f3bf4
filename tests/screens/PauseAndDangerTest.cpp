// Pausing a run, and the warning as the chain nears the end of the path.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "../play/ShooterRig.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "play/PathEnd.h"
#include "screens/AndroidBackButtonHandler.h"
#include "screens/PauseController.h"
#include "state/SoundManager.h"

namespace beadline {
namespace {

void BuildPauseAndSound(engine::World& w) {
    auto* pauseGo = w.CreateGameObject("Pause");
    auto* pause = pauseGo->AddComponent<PauseController>();
    pause->pauseUI = w.CreateGameObject("Pause Panel", pauseGo->transform);
    pause->pauseBtn = w.CreateGameObject("Pause Button", pauseGo->transform);
    w.CreateGameObject("Back")->AddComponent<AndroidBackButtonHandler>();
    auto* soundGo = w.CreateGameObject("Sound");
    auto* sound = soundGo->AddComponent<SoundManager>();
    sound->sfxSource =
        w.CreateGameObject("Effects", soundGo->transform)->AddComponent<engine::AudioSource>();
    sound->bgmSource =
        w.CreateGameObject("Music", soundGo->transform)->AddComponent<engine::AudioSource>();
    // A short clip, so that a play's count runs down long before the next warning is due.
    sound->danger.clip =
        engine::AudioClip::FromSamples(std::vector<float>(4410, 0.1f), 44100, "danger");
}

struct PauseRig {
    test::ShooterRig rig{test::ShooterRigOptions{.more = BuildPauseAndSound}};
    PauseController* pause() { return rig.w->FindObjectOfType<PauseController>(); }
};

// What a run did on the game clock: the same list means nothing was missed or repeated. Ball
// ids are numbered by first appearance (object ids run on across the test's worlds).
std::vector<std::string> Played(const std::vector<test::TraceLine>& trace, double until) {
    std::vector<std::string> out;
    std::map<int64_t, int> ids;
    for (const auto& l : trace)
        if (l.time <= until + 1e-9 && l.ev != "Paused" && l.ev != "Resumed") {
            nlohmann::json f(l.fields);
            if (f.contains("ball"))
                f["ball"] = ids.emplace(f["ball"].get<int64_t>(), ids.size()).first->second;
            char t[32];
            std::snprintf(t, sizeof t, "%.6f ", l.time);
            out.push_back(t + l.ev + " " + f.dump());
        }
    return out;
}

TEST(PauseTest, ThePausedClockStandsStillAndTheRunGoesOnAsIfNeverPaused) {
    constexpr double kRun = 6.0;
    std::vector<std::string> reference;
    {
        PauseRig r;
        r.rig.SetLongPath();
        r.rig.gm()->StartGame();
        r.rig.w.RunSeconds(kRun);
        reference = Played(r.rig.trace, kRun - 0.05);
    }
    PauseRig r;
    r.rig.SetLongPath();
    r.rig.gm()->StartGame();
    // Once inside the opening speed-up (a delayed call and a routine are waiting), once later
    // while balls spawn and roll.
    for (double at : {0.3, 3.0}) {
        r.rig.w.RunSeconds(at - r.rig.w->time().now());
        r.pause()->Pause();
        EXPECT_TRUE(r.pause()->pauseUI->activeSelf());
        r.rig.w->Step();  // takes hold at the end of the frame it was asked in
        const double frozen = r.rig.w->time().now();
        const size_t lines = r.rig.trace.size();
        for (int k = 0; k < 45; ++k)
            r.rig.w->Step();
        EXPECT_EQ(r.rig.w->time().now(), frozen);
        EXPECT_EQ(r.rig.w->time().timeScale(), 0.0f);
        EXPECT_EQ(r.rig.trace.size(), lines) << "nothing happens while paused";
        EXPECT_FALSE(r.pause()->pauseBtn->activeSelf());
        r.pause()->Resume();
        EXPECT_FALSE(r.pause()->pauseUI->activeSelf());
        EXPECT_EQ(r.rig.w->time().timeScale(), 1.0f);
    }
    r.rig.w.RunSeconds(kRun - r.rig.w->time().now());
    EXPECT_EQ(Played(r.rig.trace, kRun - 0.05), reference);
    EXPECT_EQ(r.rig.gm()->GameState(), GameState::Playing) << "a pause raises no state change";
}

TEST(PauseTest, BackOrLosingFocusPausesARunBackResumesAndNothingPausesOutsideARun) {
    PauseRig r;
    r.rig.SetLongPath();
    // The start screen: nothing to pause.
    r.rig.w->app().RequestPause();
    r.rig.w->Step();
    EXPECT_FALSE(r.pause()->IsPaused());
    EXPECT_FALSE(r.pause()->pauseBtn->activeSelf());
    r.rig.StartAndWaitForPlay();
    r.rig.w->Step();
    EXPECT_TRUE(r.pause()->pauseBtn->activeSelf());
    // The back key pauses the run and, pressed again, resumes it.
    r.rig.input->InjectBack();
    r.rig.w->Step();
    EXPECT_TRUE(r.pause()->IsPaused());
    EXPECT_TRUE(r.pause()->pauseUI->activeSelf());
    r.rig.input->InjectBack();
    r.rig.w->Step();
    EXPECT_FALSE(r.pause()->IsPaused());
    EXPECT_EQ(r.rig.w->time().timeScale(), 1.0f);
    // Called away: a burst of focus and background events pauses once.
    r.rig.w->app().RequestPause();
    r.rig.w->app().RequestPause();
    r.rig.w->Step();
    EXPECT_TRUE(r.pause()->IsPaused());
    EXPECT_EQ(r.rig.w->time().timeScale(), 0.0f);
    // A tap on the field while paused neither aims nor fires, and nor does its release after
    // the resume it may have pressed.
    const int shots = r.rig.Count("Shot");
    r.rig.input->Inject(engine::PointerAction::Press, {200, 300});
    r.rig.w->Step();
    r.rig.input->InjectBack();
    r.rig.w->Step();
    EXPECT_FALSE(r.pause()->IsPaused());
    EXPECT_EQ(r.rig.w->time().timeScale(), 1.0f);
    r.rig.input->Inject(engine::PointerAction::Release, {200, 300});
    r.rig.w->Step();
    EXPECT_EQ(r.rig.Count("Shot"), shots);
    // A lost run cannot be paused.
    r.rig.pc()->Die();
    r.rig.w->app().RequestPause();
    r.rig.w->Step();
    EXPECT_FALSE(r.pause()->IsPaused());
}

TEST(PauseTest, RestartOrHomeFromThePanelLeaveTheClockRunningInTheNewScene) {
    for (bool home : {false, true}) {
        PauseRig r;
        r.rig.SetLongPath();
        r.rig.StartAndWaitForPlay();
        r.pause()->Pause();
        r.rig.w->Step();
        ASSERT_EQ(r.rig.w->time().timeScale(), 0.0f);
        const uint64_t loads = r.rig.w->sceneLoadCount();
        if (home)
            r.pause()->GoHome();
        else
            r.pause()->RestartGame();
        for (int k = 0; k < 3; ++k)
            r.rig.w->Step();
        EXPECT_GT(r.rig.w->sceneLoadCount(), loads);
        EXPECT_EQ(r.rig.w->time().timeScale(), 1.0f);
        EXPECT_EQ(r.rig.gm()->GameState(), home ? GameState::Prepare : GameState::Playing);
    }
}

TEST(DangerTest, NearTheEndTheHolePulsesAndTheWarningSoundsAtMostOnceAnInterval) {
    PauseRig r;
    // A short path: the chain's front is soon within a few spacings of its end.
    std::vector<engine::Vector3> pts;
    for (int k = 0; k <= 9; ++k)
        pts.push_back({-7.0f + 0.5f * k, 10.0f, 0});
    r.rig.SetPath(pts);
    std::vector<double> warnings;
    SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    auto* owner = r.rig.w->CreateGameObject("Listener");
    SoundManager::SoundRequested.Add(owner, engine::MethodKey{}, [&](const Sound& s, bool, float) {
        if (&s == &sound->danger) warnings.push_back(r.rig.w->time().now());
    });
    auto* end = r.rig.pc()->GetComponent<PathEnd>();
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->inDanger()) << "no run, no danger";
    r.rig.gm()->StartGame();
    double firstDanger = -1.0;
    while (r.rig.w->time().now() < 8.0 && !r.rig.pc()->isDie) {
        r.rig.w->Step();
        if (end->inDanger() && firstDanger < 0.0) firstDanger = r.rig.w->time().now();
        EXPECT_EQ(end->dangerGlow->activeSelf(), end->inDanger());
    }
    ASSERT_GE(firstDanger, 0.0);
    ASSERT_GE(warnings.size(), 2u);
    EXPECT_NEAR(warnings.front(), firstDanger, 0.04);
    for (size_t i = 1; i < warnings.size(); ++i)
        EXPECT_GE(warnings[i] - warnings[i - 1], end->dangerSoundInterval - 1e-6);
    // Once lost, the run warns no more.
    const size_t atLoss = warnings.size();
    r.rig.w.RunSeconds(3.0);
    EXPECT_FALSE(end->inDanger());
    EXPECT_EQ(warnings.size(), atLoss);
}

}  // namespace
}  // namespace beadline
