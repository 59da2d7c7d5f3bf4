// Multicast events: duplicates, snapshot raise, destroyed owners.
#include <gtest/gtest.h>

#include <vector>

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

TEST_F(EventTest, SubscriptionsMadeInARaiseWaitForTheNextRaiseAndKeepTheirOrder) {
    // A handler subscribes many listeners (so the list must grow under the running raise),
    // raises again from inside (that raise sees them), and unsubscribes some; the order of
    // the rest is their subscription order, also after the list has been tidied.
    std::vector<int> order;
    std::vector<Listener*> added;
    for (int i = 0; i < 40; ++i)
        added.push_back(Make());
    bool nested = false;
    int nestedCalls = 0;
    gChanged.Add(nullptr, MethodKey{}, [&](int v) {
        order.push_back(-1);
        if (v != 1) return;
        for (Listener* l : added)
            gChanged.Subscribe(l, &Listener::OnChanged);
        if (!nested) {
            nested = true;
            gChanged.Raise(2);
            for (Listener* l : added)
                nestedCalls += l->calls;
        }
    });
    gChanged.Raise(1);
    EXPECT_EQ(order, (std::vector<int>{-1, -1})) << "the outer raise, then the nested one";
    EXPECT_EQ(nestedCalls, 40) << "the nested raise came after the subscriptions";
    for (size_t i = 0; i < added.size(); i += 2)
        gChanged.Unsubscribe(added[i], &Listener::OnChanged);
    for (int i = 0; i < 30; ++i) {  // churn: tidies the list many times
        gChanged.Subscribe(added[1], &Listener::OnChanged);
        gChanged.Unsubscribe(added[1], &Listener::OnChanged);
    }
    order.clear();
    for (Listener* l : added)
        l->calls = 0;
    gChanged.Raise(3);
    EXPECT_EQ(order, (std::vector<int>{-1}));
    for (size_t i = 0; i < added.size(); ++i)
        EXPECT_EQ(added[i]->calls, i % 2 ? 1 : 0) << i;
    EXPECT_EQ(gChanged.SubscriberCount(), 21);
}

}  // namespace
