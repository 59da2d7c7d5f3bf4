// Multicast events: duplicates, snapshot raise, destroyed owners.
#include <gtest/gtest.h>

#include "engine/event/Event.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

Event<int> gChanged;

struct Listener : Component {
    int calls = 0;
    int last = 0;
    Listener* removeOnRaise = nullptr;
    Listener* destroyOnRaise = nullptr;
    void OnChanged(int v) {
        ++calls;
        last = v;
        if (removeOnRaise) gChanged.Unsubscribe(removeOnRaise, &Listener::OnChanged);
        if (destroyOnRaise) world().DestroyImmediate(destroyOnRaise->gameObject);
    }
};

struct EventTest : ::testing::Test {
    void TearDown() override { gChanged.Clear(); }
    World world;
    Listener* Make() { return world.CreateGameObject("l")->AddComponent<Listener>(); }
};

TEST_F(EventTest, DoubleSubscribeCountsTwiceAndUnsubscribeRemovesOne) {
    Listener* a = Make();
    gChanged.Subscribe(a, &Listener::OnChanged);
    gChanged.Subscribe(a, &Listener::OnChanged);
    EXPECT_EQ(gChanged.SubscriberCount(), 2);
    gChanged.Raise(7);
    EXPECT_EQ(a->calls, 2);
    gChanged.Unsubscribe(a, &Listener::OnChanged);
    gChanged.Raise(8);
    EXPECT_EQ(a->calls, 3);
    EXPECT_EQ(a->last, 8);
}

TEST_F(EventTest, ChangesDuringRaiseApplyFromNextRaise) {
    Listener* a = Make();
    Listener* b = Make();
    a->removeOnRaise = b;
    gChanged.Subscribe(a, &Listener::OnChanged);
    gChanged.Subscribe(b, &Listener::OnChanged);
    gChanged.Raise(1);
    EXPECT_EQ(b->calls, 1);  // still in this raise's list
    a->removeOnRaise = nullptr;
    gChanged.Raise(2);
    EXPECT_EQ(b->calls, 1);
}

TEST_F(EventTest, DestroyedOwnerIsNeverCalledInactiveOwnerIs) {
    Listener* a = Make();
    Listener* b = Make();
    Listener* c = Make();
    a->destroyOnRaise = b;  // destroyed in the middle of a raise
    gChanged.Subscribe(a, &Listener::OnChanged);
    gChanged.Subscribe(b, &Listener::OnChanged);
    gChanged.Subscribe(c, &Listener::OnChanged);
    c->gameObject->SetActive(false);
    gChanged.Raise(3);  // must not call b (its memory is still valid, but it is dead)
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(gChanged.SubscriberCount(), 2);
    world.Step();  // frees b
    a->destroyOnRaise = nullptr;
    gChanged.Raise(4);
    EXPECT_EQ(a->calls, 2);
}

}  // namespace
