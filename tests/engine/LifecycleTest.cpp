// Life-cycle order, Start timing, activation cascades and destroy semantics.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/World.h"

using namespace engine;

namespace {

// The log shared by the recording components in these tests. The fixture points it at its own
// vector in SetUp and sets it back to null in TearDown, so a callback that runs while it is null
// records nothing instead of writing to a vector that may be gone. One vector for all objects is
// what makes the order between objects checkable.
std::vector<std::string>* gLog = nullptr;

// Logs "<object name>.<callback>".
struct Recorder : Component {
    void Say(const std::string& what) {
        if (gLog) gLog->push_back(gameObject->name() + "." + what);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

// Spawns a recorder from inside a chosen callback.
struct Spawner : Component {
    // Read only when a callback runs, so a test may set it after AddComponent, as long as it does
    // so before the first Step.
    enum When { InStart, InUpdate, InFixed } when = InUpdate;
    // Update and FixedUpdate come round again and again; this latch keeps the spawner to a single
    // "late" object, so the counts of its updates stay meaningful.
    bool done = false;
    void Make() {
        if (done) return;
        done = true;
        world().CreateGameObject("late")->AddComponent<Recorder>();
    }
    void Start() override {
        if (when == InStart) Make();
    }
    void Update() override {
        if (when == InUpdate) Make();
    }
    void FixedUpdate() override {
        if (when == InFixed) Make();
    }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    Recorder* Make(GameObject* go) { return go->AddComponent<Recorder>(); }
    std::vector<std::string> log;
    // Declared after log and therefore destroyed before it. By then TearDown has already cleared
    // gLog.
    World world;
};

TEST_F(LifecycleTest, OrderWithinAndAcrossFrames) {
    GameObject* a = world.CreateGameObject("a");
    Make(a);
    GameObject* b = world.CreateGameObject("b");
    Make(b);
    // No Step has run yet: Awake and OnEnable happen inside AddComponent when the object is
    // active, so a is fully awake before b exists.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    log.clear();
    world.Step();
    // Each callback is a pass over all objects, not a run through one object at a time: both
    // Starts come before the first Update, and both Updates before the first LateUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update",
                                             "a.LateUpdate", "b.LateUpdate"}));
    log.clear();
    world.Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    log.clear();
    world.Destroy(a);
    EXPECT_TRUE(Ref<GameObject>(a));  // deferred: still there until the end of the frame
    world.Step();
    // The object marked for destruction still gets its whole last frame; OnDisable and OnDestroy
    // follow after the LateUpdate pass.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                             "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, StartTimingOfComponentsMadeMidFrame) {
    // Pairs the callback that spawns the recorder with whether the newcomer is updated in the
    // frame that made it.
    struct Case {
        Spawner::When when;
        bool updatesInSameFrame;
    };
    for (Case c : {Case{Spawner::InStart, true}, Case{Spawner::InFixed, true},
                   Case{Spawner::InUpdate, false}}) {
        // A fresh world for each case, so that the clock starts at frame 0 again. The log is
        // shared by the cases and has to be cleared by hand.
        World w;
        log.clear();
        // The step is short so that the second frame contains a fixed step; without one the
        // InFixed case would never spawn its recorder.
        w.time().SetFixedDeltaTime(1.0f / 120.0f);
        auto* s = w.CreateGameObject("spawner")->AddComponent<Spawner>();
        s->when = c.when;
        w.Step();  // frame 0: time 0, no fixed step yet
        w.Step();
        auto startAt = std::find(log.begin(), log.end(), "late.Start");
        auto updateAt = std::find(log.begin(), log.end(), "late.Update");
        // Both entries must exist before their positions are compared, since a missing one would
        // be the end iterator and the order check would mean nothing.
        ASSERT_NE(startAt, log.end()) << c.when;
        ASSERT_NE(updateAt, log.end()) << c.when;
        EXPECT_LT(startAt, updateAt);
        if (c.updatesInSameFrame) {
            // Started before that frame's Update: it updates in both frames.
            EXPECT_EQ(std::count(log.begin(), log.end(), "late.Update"),
                      c.when == Spawner::InFixed ? 1 : 2)
                << c.when;
        } else {
            // Spawned during the Update pass of frame 0, the recorder starts in frame 1 and is
            // updated there for the first time, which makes one update in two frames. InFixed also
            // ends at one, but because it spawns only in frame 1.
            EXPECT_EQ(std::count(log.begin(), log.end(), "late.Update"), 1);
        }
    }
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenFirstActivated) {
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", parent->transform);
    // The parent goes inactive before the recorder is added, so AddComponent finds an object that
    // is inactive in the hierarchy and Awake is held back.
    parent->SetActive(false);
    Make(child);
    world.Step();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own flag and ignores the parent; activeInHierarchy also needs the
    // ancestors to be active.
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    // The held-back Awake runs inside SetActive on the parent. It runs once only: the later
    // reactivation logs OnEnable without another Awake.
    EXPECT_EQ(log, (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"child.OnDisable"}));
    log.clear();
    world.Step();  // pending Start stays pending while inactive
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"child.OnEnable", "child.Start", "child.Update",
                                             "child.LateUpdate"}));
}

TEST_F(LifecycleTest, DisablingComponentAndReparentingUnderInactiveParent) {
    GameObject* go = world.CreateGameObject("go");
    Recorder* r = Make(go);
    // Gets Start out of the way, so that the log below holds nothing but the effects of switching.
    world.Step();
    log.clear();
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"go.OnDisable", "go.OnEnable"}));
    log.clear();
    GameObject* hidden = world.CreateGameObject("hidden");
    hidden->SetActive(false);
    // The object's own flag is untouched; gaining an inactive ancestor is enough to disable its
    // components, and that happens within SetParent.
    go->transform->SetParent(hidden->transform);
    EXPECT_EQ(log, (std::vector<std::string>{"go.OnDisable"}));
    EXPECT_FALSE(go->activeInHierarchy());
}

struct SelfDestroyer : Component {
    void Awake() override { world().Destroy(gameObject); }
    void OnEnable() override { ADD_FAILURE() << "OnEnable after destroying itself in Awake"; }
    void Start() override { ADD_FAILURE() << "Start after destroying itself in Awake"; }
};

TEST_F(LifecycleTest, DestroyInAwakeStopsFurtherCallsOnThatObject) {
    GameObject* go = world.CreateGameObject("copy");
    // Inactive while both components are added, so that neither wakes early. On an active object
    // SelfDestroyer would wake inside its own AddComponent, before the recorder was there to be
    // skipped.
    go->SetActive(false);
    go->AddComponent<SelfDestroyer>();
    Make(go);
    Ref<GameObject> ref(go);
    go->SetActive(true);
    EXPECT_TRUE(log.empty());  // the second component never woke
    EXPECT_TRUE(ref);          // truthy until the deferred destroy is carried out
    world.Step();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateOfHierarchyAndHandles) {
    GameObject* root = world.CreateGameObject("root");
    GameObject* child = world.CreateGameObject("child", root->transform);
    Recorder* rc = Make(child);
    Ref<Recorder> ref(rc);
    Ref<GameObject> childRef(child);
    log.clear();
    world.DestroyImmediate(root);
    // DestroyImmediate has finished when it returns, so handles to the child and its component are
    // already empty without a Step.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"child.OnDisable", "child.OnDestroy"}));
    // A new object reusing the slot does not revive the old handle.
    GameObject* fresh = world.CreateGameObject("fresh");
    EXPECT_FALSE(childRef);
    EXPECT_NE(childRef, Ref<GameObject>(fresh));
    world.Step();
}

// Destroying a tree whose OnDestroy destroys another tree at once finishes both, each with
// every callback of its own subtree, however deep the handlers nest.
struct DestroysOther : Recorder {
    // Root of the next tree to destroy, or null to end the chain.
    GameObject* other = nullptr;
    void OnDestroy() override {
        Recorder::OnDestroy();
        // The pointer is cleared before the nested destroy begins, so it cannot start the same
        // destruction twice.
        if (other) world().DestroyImmediate(std::exchange(other, nullptr));
    }
};

TEST_F(LifecycleTest, DestroyFromOnDestroyFinishesBothTrees) {
    GameObject* first = world.CreateGameObject("first");
    auto* a = world.CreateGameObject("a", first->transform)->AddComponent<DestroysOther>();
    GameObject* second = world.CreateGameObject("second");
    auto* b = world.CreateGameObject("b", second->transform)->AddComponent<DestroysOther>();
    Make(world.CreateGameObject("c", second->transform));
    GameObject* third = world.CreateGameObject("third");
    Make(world.CreateGameObject("d", third->transform));
    a->other = second;
    b->other = third;
    Ref<GameObject> handles[] = {Ref<GameObject>(first), Ref<GameObject>(second),
                                 Ref<GameObject>(third)};
    log.clear();
    world.DestroyImmediate(first);
    // Within a tree, every OnDisable comes before the first OnDestroy. b's OnDestroy destroys the
    // third tree, so d's two callbacks run in the middle of the second tree's pass, and
    // c.OnDestroy follows once that nested call returns.
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy", "b.OnDisable",
                                             "c.OnDisable", "b.OnDestroy", "d.OnDisable",
                                             "d.OnDestroy", "c.OnDestroy"}));
    for (const Ref<GameObject>& h : handles)
        EXPECT_FALSE(h);
    world.Step();
    // All seven objects belonged to the three trees, so after the Step nothing may be left.
    EXPECT_EQ(world.objectCount(), 0u);
}

// Frame callbacks reach a class that overrides them through a base, privately, or not at all,
// in creation order, also when copied: the loop walks only the components that override each.
struct Ticker : Component {
    void FixedUpdate() override { Say("Fixed"); }
    void Say(const std::string& what) {
        if (gLog) gLog->push_back(gameObject->name() + "." + what);
    }
};
// Overrides nothing itself; its FixedUpdate comes from the base and must still be found.
struct InheritedTicker : Ticker {};
struct PrivateLate : Component {
  private:
    // Private here, yet still an override: a virtual call made through the base class does not
    // look at the access in the derived class.
    void LateUpdate() override {
        if (gLog) gLog->push_back(gameObject->name() + ".Late");
    }
};
// Overrides no callback, so it must add nothing to the log.
struct Quiet : Component {};

TEST_F(LifecycleTest, FrameCallbacksReachOverridesThroughBasesAndPrivateOnes) {
    // Twenty frames a second make a frame of 0.05 seconds, the same as the fixed step set next.
    world.time().SetTargetFrameRate(20);
    world.time().SetFixedDeltaTime(0.05f);  // one fixed step a frame
    GameObject* a = world.CreateGameObject("a");
    a->AddComponent<Quiet>();
    a->AddComponent<InheritedTicker>();
    GameObject* b = world.CreateGameObject("b");
    b->AddComponent<PrivateLate>();
    b->AddComponent<Ticker>();
    // The copy is made last and so comes after b. It is renamed to tell its entries from those of
    // a.
    world.Instantiate(a)->SetName("c");
    world.Step();  // Start
    log.clear();
    world.Step();
    // The fixed pass follows creation order over all objects, and the copy's inherited override is
    // called too. The late pass finds only the private one.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Fixed", "b.Fixed", "c.Fixed", "b.Late"}));
}

// Switches another component from inside its own Update.
struct Switcher : Component {
    // Runs once, in the next Update, after that Update has been logged.
    std::function<void()> act;
    void Update() override {
        if (gLog) gLog->push_back(gameObject->name() + ".Update");
        // The action is moved out before it is called, so the member is already empty while it
        // runs and later frames do not repeat it.
        if (act) std::exchange(act, nullptr)();
    }
};

// A callback that switches a component on or off decides, by the time the pass reaches that
// component, whether it is called in the same pass: later ones follow at once, earlier ones
// from the next frame.
TEST_F(LifecycleTest, SwitchingComponentsDuringAPassTakesEffectWhereThePassHasNotBeen) {
    struct Case {
        const char* name;
        std::function<void(World&, GameObject* earlier, GameObject* later)> act;
        // The expected log of the frame in which the middle object acts, and of the frame after
        // it.
        std::vector<std::string> same, next;
    };
    const std::vector<Case> cases = {
        {"disable later",
         [](World&, GameObject*, GameObject* l) { l->GetComponent<Switcher>()->SetEnabled(false); },
         {"e.Update", "m.Update"},
         {"e.Update", "m.Update"}},
        {"deactivate later",
         [](World&, GameObject*, GameObject* l) { l->SetActive(false); },
         {"e.Update", "m.Update"},
         {"e.Update", "m.Update"}},
        {"destroy later now",
         [](World& w, GameObject*, GameObject* l) { w.DestroyImmediate(l); },
         {"e.Update", "m.Update"},
         {"e.Update", "m.Update"}},
        {"destroy later at frame end",
         [](World& w, GameObject*, GameObject* l) { w.Destroy(l); },
         {"e.Update", "m.Update", "l.Update"},
         {"e.Update", "m.Update"}},
        {"disable earlier",
         [](World&, GameObject* e, GameObject*) { e->GetComponent<Switcher>()->SetEnabled(false); },
         {"e.Update", "m.Update", "l.Update"},
         {"m.Update", "l.Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* e = w.CreateGameObject("e");
        e->AddComponent<Switcher>();
        GameObject* m = w.CreateGameObject("m");
        Switcher* middle = m->AddComponent<Switcher>();
        GameObject* l = w.CreateGameObject("l");
        l->AddComponent<Switcher>();
        // Lets all three start before the action is set, so the next Step tests switching alone
        // and not Start timing.
        w.Step();
        log.clear();
        // Update order is creation order, so when m acts, e has been called and l has not. The
        // captured references stay valid because the action runs within the Step below.
        middle->act = [&] { c.act(w, e, l); };
        w.Step();
        EXPECT_EQ(log, c.same);
        log.clear();
        w.Step();
        EXPECT_EQ(log, c.next);
    }
}

// The pass reads its live entries many at a time: runs of switched-off components longer
// than that, live ones on either side of each boundary, and the list closed up after a
// destroy, still give exactly the live ones in creation order.
TEST_F(LifecycleTest, PassesOverLongListsCallExactlyTheLiveComponents) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i) {
        objects.push_back(world.CreateGameObject(std::to_string(i)));
        objects.back()->AddComponent<Switcher>();
    }
    world.Step();
    // Live are 0, 63, 64, 127, 128, 191 and 192, which sit on both sides of each multiple of 64,
    // and the short run 131 to 139. Everything between is switched off in long stretches.
    const auto live = [](int i) { return i % 64 == 0 || i % 64 == 63 || (i > 130 && i < 140); };
    for (int i = 0; i < 200; ++i)
        if (!live(i)) objects[i]->SetActive(false);
    // Removes a live entry right on a boundary, so the entries behind it move when the list is
    // closed up.
    world.Destroy(objects[64]);
    world.Step();  // the destroyed one is still called in its last frame
    log.clear();
    world.Step();
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i)
        if (live(i) && i != 64) expected.push_back(std::to_string(i) + ".Update");
    // Fifteen entries remain: the sixteen live ones less number 64.
    EXPECT_EQ(log, expected);
}

// A started component switched back on by an earlier one in the same pass is called in it;
// one switched off and on again before the pass reaches it is called once.
TEST_F(LifecycleTest, StartedComponentSwitchedBackOnDuringAPassIsCalledInIt) {
    GameObject* e = world.CreateGameObject("e");
    Switcher* first = e->AddComponent<Switcher>();
    GameObject* l = world.CreateGameObject("l");
    Switcher* later = l->AddComponent<Switcher>();
    GameObject* p = world.CreateGameObject("p");
    p->AddComponent<Switcher>();
    // All three must have started first; otherwise a pending Start would decide who is called, not
    // the switching.
    world.Step();
    later->SetEnabled(false);
    p->SetActive(false);
    log.clear();
    // e comes first in the pass, so both changes are made before l and p are reached. p ends up
    // active and must appear once, not once for each switch.
    first->act = [&] {
        later->SetEnabled(true);
        p->SetActive(false);
        p->SetActive(true);
    };
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"e.Update", "l.Update", "p.Update"}));
}

TEST(TransformTest, HierarchyPoseAndConversions) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    parent->transform->SetPosition({10, 0, 0});
    parent->transform->SetRotation(Quaternion::Euler(0, 0, 90));
    parent->transform->SetLocalScale({2, 2, 2});
    GameObject* child = world.CreateGameObject("child", parent->transform);
    child->transform->SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: local (1, 0, 0) is scaled to (2, 0, 0), turned 90
    // degrees about z to (0, 2, 0) and moved to (10, 2, 0).
    Vector3 wp = child->transform->position();
    EXPECT_NEAR(wp.x, 10.0f, 1e-5f);
    EXPECT_NEAR(wp.y, 2.0f, 1e-5f);
    Vector3 back = parent->transform->InverseTransformPoint(wp);
    EXPECT_NEAR(back.x, 1.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);
    // Re-parenting keeps the world pose.
    child->transform->SetParent(nullptr);
    EXPECT_NEAR(child->transform->position().y, 2.0f, 1e-5f);
    // Without a parent the local scale has to carry the parent's factor of 2 for the world size to
    // stay the same.
    EXPECT_NEAR(child->transform->localScale().x, 2.0f, 1e-5f);
    child->transform->SetParent(parent->transform);
    // Going back under the parent divides the scale out again, and the local position returns to
    // 1.
    EXPECT_NEAR(child->transform->localPosition().x, 1.0f, 1e-5f);
    EXPECT_EQ(parent->transform->Find("child"), child->transform);
    EXPECT_EQ(parent->transform->GetChild(0), child->transform);
    // An index past the last child gives null.
    EXPECT_EQ(parent->transform->GetChild(1), nullptr);
}

struct Base : Component {};
struct Derived : Base {};
struct Marker : Component {};

TEST(ComponentLookupTest, BaseClassesAndChildrenSearchOrder) {
    World world;
    GameObject* root = world.CreateGameObject("root");
    GameObject* inactive = world.CreateGameObject("inactive", root->transform);
    GameObject* active = world.CreateGameObject("active", root->transform);
    inactive->AddComponent<Marker>();
    Marker* m = active->AddComponent<Marker>();
    // The first child holds a Marker too but is now inactive, so the searches below differ by
    // whether they count inactive objects.
    inactive->SetActive(false);
    root->AddComponent<Derived>();
    // The root has only a Derived; asking for its base class must find it.
    EXPECT_NE(root->GetComponent<Base>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
    // With inactive objects included, the earlier sibling's Marker comes before m.
    EXPECT_NE(root->GetComponentInChildren<Marker>(true), m);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
}

}  // namespace
