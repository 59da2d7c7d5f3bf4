// The carousels: set-up in a row and on a ring, tap versus drag, snapping onto the centre,
// the ring's snap across the 0 / 2π seam, and the select / unlock / lock buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "../GameTestSupport.h"
#include "collections/CharacterScroller.h"
#include "collections/LevelScroller.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "state/BackGroundManager.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/LevelManager.h"
#include "state/SoundManager.h"

using namespace beadline;
using namespace engine;

namespace {

struct SoundLog : Component {
    int ticks = 0, unlocks = 0;
    void OnSound(const Sound& s, bool, float) {
        SoundManager* sm = SoundManager::Instance();
        if (sm && &s == &sm->tick) ++ticks;
        if (sm && &s == &sm->unlock) ++unlocks;
    }
};

struct CarouselTest : ::testing::Test {
    test::GameWorld w;
    Input* input = w->AddSystem<Input>();
    CoinManager* coins = nullptr;
    SoundLog* sounds = nullptr;
    GameObject* camera = nullptr;

    void SetUp() override {
        w->prefs().SetInt(CoinManager::PPK_COINS, 100);
        coins = w->CreateGameObject("coins")->AddComponent<CoinManager>();
        w->CreateGameObject("sound")->AddComponent<SoundManager>();
        sounds = w->CreateGameObject("log")->AddComponent<SoundLog>();
        SoundManager::SoundRequested.Subscribe(sounds, &SoundLog::OnSound);
        camera = w->CreateGameObject("carousel camera");
        camera->AddComponent<Camera>();
    }

    // `n` levels; level i costs 60 × i (level 0 is free).
    LevelScroller* Levels(int n, LevelScroller::ScrollerStyle style, int stored = 0) {
        LevelManager* lm = LevelManager::Instance();
        if (!lm) lm = w->CreateGameObject("levels")->AddComponent<LevelManager>();
        lm->levelTests.clear();
        for (int i = 0; i < n; ++i) {
            GameObject* t = w->CreateTemplate("Level" + std::to_string(i));
            auto* l = t->AddComponent<Level>();
            l->levelName = "L" + std::to_string(i);
            l->price = 60 * i;
            l->isFree = i == 0;
            w->CreateGameObject("Plane", t->transform)->AddComponent<SpriteRenderer>();
            lm->levelTests.push_back(LevelTest{t, nullptr});
        }
        lm->SetCurrentLevelIndex(stored);
        GameObject* go = w->CreateGameObject("level carousel");
        go->SetActive(false);
        auto* s = go->AddComponent<LevelScroller>();
        s->scrollerStyle = style;
        s->LevelScrollerCamera = camera;
        s->LevelScrollerRadius = 10.0f;
        for (const char* name : {"select", "unlock", "lock"}) {
            auto* b = w->CreateGameObject(name)->AddComponent<Button>();
            if (name[0] == 's') s->selectButon = b;
            if (name[0] == 'u') s->unlockButton = b;
            if (name[0] == 'l') s->lockButton = b;
        }
        s->priceText = w->CreateGameObject("price")->AddComponent<Text>();
        s->totalCoins = w->CreateGameObject("total")->AddComponent<Text>();
        go->SetActive(true);
        w->Step();
        return s;
    }

    void Press(Vector2 p) {
        input->Inject(PointerAction::Press, p);
        w->Step();
    }
    void MoveTo(Vector2 p) {
        input->Inject(PointerAction::Move, p);
        w->Step();
    }
    void Release(Vector2 p) {
        input->Inject(PointerAction::Release, p);
        w->Step();
    }
    static float X(const Ref<GameObject>& go) { return go->transform->localPosition().x; }
};

TEST_F(CarouselTest, RowSetUpPutsTheStoredItemForwardAtTheCentre) {
    LevelScroller* s = Levels(5, LevelScroller::ScrollerStyle::Line, 7);  // clamped to item 4
    ASSERT_EQ(s->listLevel.size(), 5u);
    EXPECT_EQ(s->currentLevel.get(), s->listLevel[4].get());
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(X(s->listLevel[i]), 3.0f * (i - 4)) << i;
    EXPECT_FLOAT_EQ(s->currentLevel->transform->localPosition().z, 2.0f);
    EXPECT_FLOAT_EQ(s->currentLevel->transform->localScale().x, 1.5f);
    EXPECT_EQ(s->listLevel[2]->GetComponent<Level>()->levelSequenceNumber, 2);
    EXPECT_EQ(s->listLevel[0]->layer(), Layers::LevelSelectionUI);
    EXPECT_TRUE(s->LevelScrollerCamera->GetComponent<Camera>()->orthographic);
    EXPECT_TRUE(s->isCurrentLevelRotating);
    // Item 4 costs 240 of 100 coins: only the lock button.
    EXPECT_FALSE(s->selectButon->gameObject->activeSelf());
    EXPECT_FALSE(s->unlockButton->gameObject->activeSelf());
    EXPECT_TRUE(s->lockButton->gameObject->activeSelf());
    EXPECT_EQ(s->priceText->text, "240");
    s->ShowLevelFromCamera();
    EXPECT_EQ(s->LevelScrollerCamera->GetComponent<Camera>()->cullingMask, 1024u);
}

TEST_F(CarouselTest, TapsAndVerticalSwipesLeaveTheRowAlone) {
    LevelScroller* s = Levels(5, LevelScroller::ScrollerStyle::Line);
    Press({100, 100});
    MoveTo({103, 100});
    Release({103, 100});
    Press({100, 100});
    MoveTo({100, 500});
    MoveTo({102, 900});
    Release({102, 900});
    w.RunSeconds(0.5);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(X(s->listLevel[i]), 3.0f * i) << i;
    EXPECT_EQ(sounds->ticks, 0);
    EXPECT_FALSE(s->hasMoved);
}

TEST_F(CarouselTest, ADragSnapsTheNearestItemExactlyOntoTheCentre) {
    LevelScroller* s = Levels(5, LevelScroller::ScrollerStyle::Line);
    Press({400, 100});
    for (float x : {360.0f, 320.0f, 280.0f})
        MoveTo({x, 100});
    // Three frames of 40 pixels at 30 frames a second move the row 0.6 units each.
    EXPECT_NEAR(X(s->listLevel[1]), 3.0f - 1.8f, 1e-4f);
    Release({280, 100});
    w.RunSeconds(1.0);
    EXPECT_EQ(sounds->ticks, 1);
    EXPECT_EQ(s->currentLevel.get(), s->listLevel[1].get());
    EXPECT_FLOAT_EQ(X(s->listLevel[1]), 0.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(X(s->listLevel[i]), 3.0f * (i - 1), 1e-4f) << i;
    EXPECT_FLOAT_EQ(s->listLevel[1]->transform->localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(s->listLevel[3]->transform->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(s->listLevel[3]->transform->localPosition().z, 0.0f);
    // Level 1 costs 60 of 100: the unlock button, then the purchase.
    EXPECT_TRUE(s->unlockButton->gameObject->activeSelf());
    s->UnlockLevel();
    EXPECT_EQ(coins->Coins(), 40);
    EXPECT_FALSE(s->unlockButton->gameObject->activeSelf());
    EXPECT_TRUE(s->selectButon->gameObject->activeSelf());
    w->Step();
    EXPECT_EQ(sounds->unlocks, 1);
    s->SelectLevel();
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelIndex(), 1);
}

// A run shortens the world's physics step and leaves it short; the carousels behind the start
// screen must drag and snap just as they did before the first run.
TEST_F(CarouselTest, ADragMovesTheRowAlikeBeforeAndAfterARunChangedThePhysicsStep) {
    for (float step : {Time::kDefaultFixedDeltaTime, 1.0f / 120.0f}) {
        w->time().SetFixedDeltaTime(step);
        LevelScroller* s = Levels(5, LevelScroller::ScrollerStyle::Line);
        Press({400, 100});
        for (float x : {360.0f, 320.0f, 280.0f})
            MoveTo({x, 100});
        EXPECT_NEAR(X(s->listLevel[1]), 3.0f - 1.8f, 1e-4f) << step;
        Release({280, 100});
        w.RunSeconds(0.25);
        // A quarter of a second after release the snap is well under way at either step.
        EXPECT_NEAR(X(s->listLevel[1]), 0.0f, 0.6f) << step;
        w->Destroy(s->gameObject);
        w->Step();
    }
}

// The centred item spins for as long as it is shown, and never shows its back (mirrored text):
// past edge-on it turns on from the other edge.
TEST_F(CarouselTest, TheSpinningCentreItemOnlyEverShowsItsFront) {
    LevelScroller* s = Levels(3, LevelScroller::ScrollerStyle::Line);
    ASSERT_TRUE(s->isCurrentLevelRotating);
    const Transform* t = s->currentLevel->transform;
    float turned = 0.0f, previous = 0.0f;
    int flips = 0;
    for (int frame = 0; frame < 30 * 25; ++frame) {
        w->Step();
        const float along = Vector3::Dot(t->forward(), Vector3::forward());
        ASSERT_GE(along, -1e-4f) << "frame " << frame;
        const float angle = std::atan2(t->forward().x, t->forward().z);
        if (std::fabs(angle - previous) > 2.0f) ++flips;
        turned = std::max(turned, std::fabs(angle));
        previous = angle;
    }
    EXPECT_GT(turned, 1.5f) << "it does turn, up to edge-on";
    EXPECT_GE(flips, 2) << "and on from the other edge";
}

// How far an item is turned from its rest rotation, in degrees.
float TurnedBy(const Ref<GameObject>& item) {
    return Quaternion::Angle(item->transform->rotation(), Quaternion::identity());
}

// Swipes that follow one another before the row has settled. Whatever the order, the row comes
// to rest with the chosen item exactly on the centre, only that item spinning, and every other
// item back at its rest rotation (a side item left turned shows its back to the player).
TEST_F(CarouselTest, SwipesInQuickSuccessionLeaveTheRowCentredAndSideItemsAtRest) {
    struct Case {
        const char* what;
        float holdBeforeSecondRelease;  // seconds the finger rests before lifting
        int secondDragFrames;           // frames of 40 pixels to the left
    };
    for (Case c : {Case{"lifted during the first snap", 0.0f, 3},
                   Case{"resting until the first snap spun its item", 1.5f, 3},
                   Case{"a short second swipe during the first snap", 0.0f, 1}}) {
        LevelScroller* s = Levels(5, LevelScroller::ScrollerStyle::Line);
        Press({400, 100});
        for (float x : {360.0f, 320.0f, 280.0f})
            MoveTo({x, 100});
        Release({280, 100});
        // The second swipe starts on the next frame, while the first snap still runs.
        Press({280, 100});
        float x = 280.0f;
        for (int i = 0; i < c.secondDragFrames; ++i)
            MoveTo({x -= 40.0f, 100});
        w.RunSeconds(c.holdBeforeSecondRelease);
        Release({x, 100});
        w.RunSeconds(4.0);
        ASSERT_TRUE(s->currentLevel) << c.what;
        int k = 0;
        while (s->listLevel[k] != s->currentLevel)
            ++k;
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(X(s->listLevel[i]), 3.0f * (i - k), 1e-4f) << c.what << ", item " << i;
            if (i != k) {
                EXPECT_LT(TurnedBy(s->listLevel[i]), 0.01f) << c.what << ", item " << i;
            }
        }
        EXPECT_TRUE(s->isCurrentLevelRotating) << c.what;
        EXPECT_GT(TurnedBy(s->currentLevel), 0.0f) << c.what;
        s->gameObject->SetActive(false);
        w.world->Destroy(s->gameObject);
        w->Step();
    }
}

// The ring, flicked again while its first snap still turns it: the flick moves it on and it
// comes to rest on the item the flick reached, with no snap left running.
TEST_F(CarouselTest, ASecondSwipeOnTheRingTakesItOverFromTheFirstSnap) {
    LevelScroller* s = Levels(6, LevelScroller::ScrollerStyle::Circle);
    size_t idle = s->runningRoutineCount();  // the spin
    Press({400, 100});
    for (float x : {340.0f, 280.0f, 220.0f})
        MoveTo({x, 100});
    Release({220, 100});
    // A quick flick on past the next item while the first snap still turns the ring: the
    // flick carries it on, rather than the first snap pulling it back.
    Press({500, 100});
    MoveTo({200, 100});
    MoveTo({-100, 100});
    Release({-100, 100});
    w.RunSeconds(4.0);
    float k = std::round(s->currentAngle / s->levelAngleSpace);
    EXPECT_NEAR(s->currentAngle, k * s->levelAngleSpace, 0.0101f);
    // The first snap made for item 1.
    EXPECT_GE(k, 2.0f);
    EXPECT_EQ(s->currentLevel.get(), s->listLevel[static_cast<int>(k) % 6].get());
    EXPECT_EQ(s->runningRoutineCount(), idle);
    EXPECT_EQ(sounds->ticks, 2);
}

TEST_F(CarouselTest, RingSnapsSettleForRingsOfAnySizeAcrossTheSeam) {
    const float twoPi = 6.2831855f;
    for (int n : {1, 2, 3, 4, 7, 40}) {
        LevelScroller* s = Levels(n, LevelScroller::ScrollerStyle::Circle);
        EXPECT_FALSE(s->LevelScrollerCamera->GetComponent<Camera>()->orthographic);
        // The item at index 0 stands at the front of the ring.
        Vector3 front = s->listLevel[0]->transform->localPosition();
        EXPECT_NEAR(front.z, -10.0f, 1e-4f) << n;
        EXPECT_NEAR(front.x, 0.0f, 1e-4f) << n;
        // Just short of a full turn: the target is 2π, the item found is item 0.
        s->currentAngle = twoPi - s->levelAngleSpace * 0.2f;
        EXPECT_EQ(s->FindLevelNearestToCenterCircleVer(), s->listLevel[0].get()) << n;
        size_t before = s->runningRoutineCount();
        s->StartRoutine(s->SnapAndRotateCircleVer());
        w.RunSeconds(3.0);
        EXPECT_EQ(s->runningRoutineCount(), before) << "the snap of a ring of " << n << " ended";
        float off = std::fmin(std::fabs(s->currentAngle), std::fabs(twoPi - s->currentAngle));
        EXPECT_LE(off, 0.0101f) << n;
        EXPECT_GE(s->currentAngle, 0.0f);
        EXPECT_LE(s->currentAngle, twoPi);
    }
}

TEST_F(CarouselTest, CharacterCarouselHidesThePriceOfFreeItems) {
    auto* cm = w->CreateGameObject("characters")->AddComponent<CharacterManager>();
    for (int i = 0; i < 2; ++i) {
        GameObject* t = w->CreateTemplate("C" + std::to_string(i));
        auto* c = t->AddComponent<Character>();
        c->characterName = "C" + std::to_string(i);
        c->isFree = i == 0;
        c->price = 10;
        w->CreateGameObject("part", t->transform);
        cm->characters.emplace_back(t);
    }
    GameObject* go = w->CreateGameObject("character carousel");
    go->SetActive(false);
    auto* s = go->AddComponent<CharacterScroller>();
    s->characterScrollerCamera = camera;
    s->priceText = w->CreateGameObject("price")->AddComponent<Text>();
    s->priceImg = w->CreateGameObject("coin")->AddComponent<Image>();
    go->SetActive(true);
    w->Step();
    EXPECT_FALSE(s->priceText->gameObject->activeSelf());
    EXPECT_FALSE(s->priceImg->gameObject->activeSelf());
    EXPECT_EQ(s->listCharacter[1]->transform->GetChild(0)->gameObject->layer(),
              Layers::CharacterSelectionUI);
    s->ShowCharacterFromCamera();
    EXPECT_EQ(camera->GetComponent<Camera>()->cullingMask, 512u);
}

}  // namespace
