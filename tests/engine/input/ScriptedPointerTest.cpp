// The pointer as the shooter reads it, frame by frame: aiming follows `held`, a shot leaves on
// `released`, and a bot or a replay drives the same readings by scheduling events by frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace beadline {
namespace {

using namespace engine;

struct Reading {
    bool pressed, held, released;
    Vector2 position, pressPosition;
};

std::string Describe(const Reading& r) {
    return std::string(r.pressed ? "P" : "-") + (r.held ? "H" : "-") + (r.released ? "R" : "-") +
           " at (" + std::to_string(r.position.x) + ", " + std::to_string(r.position.y) +
           ") from (" + std::to_string(r.pressPosition.x) + ", " +
           std::to_string(r.pressPosition.y) + ")";
}

class ScriptedPointer : public ::testing::Test {
  protected:
    ScriptedPointer() : input(world.AddSystem<Input>()) {}
    Reading Step() {
        world.Step();
        return {input->pointerPressed(), input->pointerHeld(), input->pointerReleased(),
                input->pointerPosition(), input->pressPosition()};
    }
    World world{ClockMode::Virtual, 1};
    Input* input;
};

TEST_F(ScriptedPointer, PressHeldReleasedByFrame) {
    using A = PointerAction;
    // Scheduled out of order on purpose: only the frame numbers decide.
    input->Schedule(9, A::Release, {3, 3});
    input->Schedule(4, A::Release, {50, 60});
    input->Schedule(1, A::Press, {10, 20});
    input->Schedule(3, A::Move, {30, 40});
    input->Schedule(6, A::Press, {70, 80});
    input->Schedule(6, A::Release, {90, 100});
    input->Schedule(8, A::Press, {1, 1});
    input->Schedule(8, A::Press, {2, 2});  // already down: moves, presses no second time
    input->Schedule(9, A::Press, {4, 4});  // let go and down again within one frame

    const Reading expected[] = {
        {false, false, false, {0, 0}, {0, 0}},       // 0
        {true, true, false, {10, 20}, {10, 20}},     // 1
        {false, true, false, {10, 20}, {10, 20}},    // 2
        {false, true, false, {30, 40}, {10, 20}},    // 3
        {false, false, true, {50, 60}, {10, 20}},    // 4: not held on the release frame
        {false, false, false, {50, 60}, {10, 20}},   // 5
        {true, false, true, {90, 100}, {70, 80}},    // 6: a tap inside one frame
        {false, false, false, {90, 100}, {70, 80}},  // 7
        {true, true, false, {2, 2}, {1, 1}},         // 8
        {true, true, true, {4, 4}, {4, 4}},          // 9
        {false, true, false, {4, 4}, {4, 4}},        // 10
    };
    for (size_t f = 0; f < std::size(expected); ++f) {
        Reading got = Step();
        ASSERT_EQ(world.time().frameCount(), f);
        EXPECT_EQ(Describe(got), Describe(expected[f])) << "frame " << f;
    }
    EXPECT_EQ(input->pendingScripted(), 0u);
}

// Events injected for the next frame (as the app loop's real events are) come before the
// scripted ones of that frame; an event scheduled for a frame already gone plays at once.
TEST_F(ScriptedPointer, InjectedBeforeScriptedAndLateScheduleStillPlays) {
    Step();  // frame 0
    input->Schedule(1, PointerAction::Release, {5, 5});
    input->Inject(PointerAction::Press, {4, 4});
    Reading r = Step();  // frame 1: press, then release
    EXPECT_EQ(Describe(r), Describe({true, false, true, {5, 5}, {4, 4}}));

    input->Schedule(0, PointerAction::Press, {6, 6});
    r = Step();  // frame 2
    EXPECT_EQ(Describe(r), Describe({true, true, false, {6, 6}, {6, 6}}));
}

TEST_F(ScriptedPointer, BackKeyWheelAndRecorderLastOneFrame) {
    std::vector<std::tuple<uint64_t, PointerAction, float>> recorded;
    input->SetRecorder([&](uint64_t frame, PointerAction action, Vector2 p) {
        recorded.emplace_back(frame, action, p.x);
    });
    input->ScheduleBack(1);
    input->Schedule(2, PointerAction::Press, {7, 0});
    Step();  // frame 0
    input->InjectScroll(1.5f);
    Step();  // frame 1
    EXPECT_TRUE(input->backPressed());
    EXPECT_FLOAT_EQ(input->scrollDelta(), 1.5f);
    Step();  // frame 2
    EXPECT_FALSE(input->backPressed());
    EXPECT_FLOAT_EQ(input->scrollDelta(), 0.0f);
    input->CancelPointer();  // the app went to the background mid-press
    Reading r = Step();      // frame 3
    EXPECT_EQ(Describe(r), Describe({false, false, true, {7, 0}, {7, 0}}));

    using T = std::tuple<uint64_t, PointerAction, float>;
    EXPECT_EQ(recorded, (std::vector<T>{{1, PointerAction::Back, 0.0f},
                                        {2, PointerAction::Press, 7.0f},
                                        {3, PointerAction::Release, 7.0f}}));
}

// Real events: window coordinates (top-left origin, points) become screen pixels (bottom-left
// origin) on a high-DPI window; the first finger is the pointer and SDL's mouse copies of
// touches are not a second press.
TEST_F(ScriptedPointer, RealEventsMapToScreenPixels) {
    input->SetScreenMapping(540, 960, 1080, 1920);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    input->HandleEvent(e);
    Reading r = Step();
    EXPECT_EQ(Describe(r), Describe({true, true, false, {200, 1520}, {200, 1520}}));

    e.type = SDL_MOUSEBUTTONUP;
    input->HandleEvent(e);
    Step();

    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.button = SDL_BUTTON_RIGHT;
    input->HandleEvent(right);
    EXPECT_FALSE(Step().pressed) << "only the left button is the pointer";

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    input->HandleEvent(finger);
    SDL_Event copy = e;  // SDL's mouse copy of the touch
    copy.type = SDL_MOUSEBUTTONDOWN;
    copy.button.which = SDL_TOUCH_MOUSEID;
    input->HandleEvent(copy);
    SDL_Event second = finger;  // a second finger is not followed
    second.tfinger.fingerId = 4;
    second.tfinger.x = 0.9f;
    input->HandleEvent(second);
    r = Step();
    EXPECT_EQ(Describe(r), Describe({true, true, false, {270, 480}, {270, 480}}));

    second.type = SDL_FINGERUP;
    input->HandleEvent(second);
    EXPECT_TRUE(Step().held) << "the other finger's lift does not release";
    finger.type = SDL_FINGERUP;
    input->HandleEvent(finger);
    EXPECT_TRUE(Step().released);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.repeat = 1;
    input->HandleEvent(key);
    Step();
    EXPECT_FALSE(input->backPressed()) << "a key repeat is not a new back press";
    key.key.repeat = 0;
    input->HandleEvent(key);
    Step();
    EXPECT_TRUE(input->backPressed());
}

}  // namespace
}  // namespace beadline
