// Scene loads: rebuilt objects, survivors, singleton copies removing themselves.
#include <gtest/gtest.h>

#include "engine/scene/World.h"

using namespace engine;

namespace {

// Keeps the first instance: a copy brought by a reloaded scene removes itself in Awake.
struct Manager : Component {
    static inline Ref<Manager> instance;
    static inline int subscriptions = 0;
    int counter = 0;
    void Awake() override {
        if (instance && instance.get() != this) {
            world().Destroy(gameObject);
            return;
        }
        instance = this;
        world().DontDestroyOnLoad(gameObject);
    }
    void OnEnable() override { ++subscriptions; }
};

struct SceneObject : Component {
    static inline int built = 0;
    void Awake() override {
        ++built;
        // Awake runs after the whole scene exists: objects made after this one are there.
        EXPECT_NE(world().Find("manager"), nullptr);
    }
};

TEST(SceneTest, ReloadRebuildsSceneAndKeepsSurvivors) {
    Manager::instance = nullptr;
    Manager::subscriptions = 0;
    SceneObject::built = 0;
    World world;
    world.RegisterScene("Game", [](World& w) {
        w.CreateGameObject("thing")->AddComponent<SceneObject>();
        w.CreateGameObject("manager")->AddComponent<Manager>();
    });
    ASSERT_TRUE(world.LoadSceneNow("Game"));
    Ref<Manager> first = Manager::instance;
    first->counter = 42;
    Ref<GameObject> thing(world.Find("thing"));
    world.Step();

    world.LoadScene("Game");  // at the end of the frame
    EXPECT_TRUE(thing);
    world.Step();
    EXPECT_FALSE(thing);  // scene objects were rebuilt
    EXPECT_TRUE(world.Find("thing"));
    EXPECT_EQ(Manager::instance, first);  // the first manager survives with its state
    EXPECT_EQ(first->counter, 42);
    EXPECT_EQ(Manager::subscriptions, 1);  // the copy never subscribed
    EXPECT_EQ(SceneObject::built, 2);
    world.Step();
    EXPECT_EQ(world.FindGameObjectsWithTag("Untagged").size(), 2u);  // thing + manager
    Manager::instance = nullptr;
}

}  // namespace

// The lookup remembers its answer between changes, so every change that can alter the answer
// must be seen: activity (own or a parent's), a new object, destruction, and another world.
namespace {

struct Marker : Component {};
struct Other : Component {};

TEST(SceneTest, FindObjectOfTypeFollowsEveryChangeThatAltersTheAnswer) {
    World world;
    GameObject* a = world.CreateGameObject("a");
    Marker* first = a->AddComponent<Marker>();
    GameObject* b = world.CreateGameObject("b");
    Marker* second = b->AddComponent<Marker>();
    EXPECT_EQ(world.FindObjectOfType<Marker>(), first);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), first);
    EXPECT_EQ(world.FindObjectOfType<Other>(), nullptr);

    a->SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), second);
    a->SetActive(true);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), first);

    GameObject* shelf = world.CreateGameObject("shelf");
    shelf->SetActive(false);
    a->transform->SetParent(shelf->transform);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), second);

    Other* m = world.CreateGameObject("other")->AddComponent<Other>();
    EXPECT_EQ(world.FindObjectOfType<Other>(), m);
    world.DestroyImmediate(b);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);

    // A second world has answers of its own.
    World other;
    Marker* elsewhere = other.CreateGameObject("x")->AddComponent<Marker>();
    EXPECT_EQ(other.FindObjectOfType<Marker>(), elsewhere);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);
}

std::vector<Marker*> Markers(const World& world) {
    return world.FindObjectsOfType<Marker>();
}

// The list search is remembered too: each change shows in the next answer, and an answer
// already taken stays whole while the scene changes under a caller walking it.
TEST(SceneTest, FindObjectsOfTypeFollowsEveryChangeAndKeepsAnAnswerTaken) {
    World world;
    GameObject* a = world.CreateGameObject("a");
    Marker* first = a->AddComponent<Marker>();
    GameObject* b = world.CreateGameObject("b");
    Marker* second = b->AddComponent<Marker>();
    using List = std::vector<Marker*>;
    EXPECT_EQ(Markers(world), (List{first, second}));
    EXPECT_EQ(Markers(world), (List{first, second}));

    a->SetActive(false);
    EXPECT_EQ(Markers(world), (List{second}));
    a->SetActive(true);
    EXPECT_EQ(Markers(world), (List{first, second}));
    second->SetEnabled(false);  // a disabled component on an active object is still found
    EXPECT_EQ(Markers(world), (List{first, second}));

    GameObject* shelf = world.CreateGameObject("shelf");
    shelf->SetActive(false);
    a->transform->SetParent(shelf->transform);
    EXPECT_EQ(Markers(world), (List{second}));
    a->transform->SetParent(nullptr);

    // Switching every marker off while walking an answer: the walk sees both, the next
    // answer none.
    int walked = 0;
    for (Marker* m : world.FindObjectsOfType<Marker>()) {
        m->gameObject->SetActive(false);
        ++walked;
    }
    EXPECT_EQ(walked, 2);
    EXPECT_TRUE(world.FindObjectsOfType<Marker>().empty());
    a->SetActive(true);
    b->SetActive(true);

    // Answers held while the scene changes again and again each keep their own list, and
    // once let go their lists serve the answers after them.
    {
        const ObjectsOfType<Marker> both = world.FindObjectsOfType<Marker>();
        a->SetActive(false);
        const ObjectsOfType<Marker> one = world.FindObjectsOfType<Marker>();
        b->SetActive(false);
        const ObjectsOfType<Marker> none = world.FindObjectsOfType<Marker>();
        EXPECT_EQ(List(both), (List{first, second}));
        EXPECT_EQ(List(one), (List{second}));
        EXPECT_TRUE(none.empty());
    }
    {
        const ObjectsOfType<Marker> none = world.FindObjectsOfType<Marker>();
        a->SetActive(true);
        EXPECT_EQ(Markers(world), (List{first}));
        const ObjectsOfType<Marker> one = world.FindObjectsOfType<Marker>();
        b->SetActive(true);
        EXPECT_EQ(Markers(world), (List{first, second}));
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(List(one), (List{first}));
    }
    EXPECT_EQ(Markers(world), (List{first, second}));

    // A lookup made while an object is being destroyed is not kept past the destruction.
    struct Looker : Component {
        std::vector<Marker*>* seen = nullptr;
        void OnDestroy() override { *seen = world().FindObjectsOfType<Marker>(); }
    };
    std::vector<Marker*> seenWhileDestroying;
    b->AddComponent<Looker>()->seen = &seenWhileDestroying;
    world.DestroyImmediate(b);
    EXPECT_EQ(seenWhileDestroying, (List{first, second}));
    EXPECT_EQ(Markers(world), (List{first}));
    Marker* third = world.Instantiate(a)->GetComponent<Marker>();
    EXPECT_EQ(Markers(world), (List{first, third}));
}

}  // namespace

// Lookups by type remember per class whether it is the type asked for and where that part
// lies in it; the answers must be the cast's for every shape of class, the second time too.
namespace {

struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
struct Base : Component {};
struct Derived : Base {};
// The interface comes after the component part: a cast to it moves the pointer.
struct WithInterface : Component, Tagged {};
struct Plain : Component {};

TEST(SceneTest, LookupsByTypeGiveTheCastsAnswerForEveryKindOfClass) {
    World world;
    GameObject* go = world.CreateGameObject("go");
    Plain* plain = go->AddComponent<Plain>();
    Derived* derived = go->AddComponent<Derived>();
    WithInterface* with = go->AddComponent<WithInterface>();
    // A copy's components are looked up the same way as the original's.
    GameObject* copy = world.Instantiate(go);
    EXPECT_EQ(copy->GetComponent<Tagged>(),
              static_cast<Tagged*>(copy->GetComponent<WithInterface>()));
    EXPECT_EQ(copy->GetComponent<Base>(), copy->GetComponent<Derived>());
    copy->SetActive(false);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(go->GetComponent<Plain>(), plain);
        EXPECT_EQ(go->GetComponent<Base>(), derived);
        EXPECT_EQ(go->GetComponent<Derived>(), derived);
        EXPECT_EQ(go->GetComponent<const Derived>(), derived);
        Tagged* tagged = go->GetComponent<Tagged>();
        EXPECT_EQ(tagged, static_cast<Tagged*>(with));
        ASSERT_NE(tagged, nullptr);
        EXPECT_EQ(tagged->tag, 7);
        EXPECT_EQ(go->GetComponent<Other>(), nullptr);
        EXPECT_EQ(CastComponent<Tagged>(plain), nullptr);
        EXPECT_EQ(CastComponent<Tagged>(nullptr), nullptr);
        EXPECT_EQ(go->GetComponents<Component>().size(), 4u);  // the transform too
        EXPECT_EQ(world.FindObjectsOfType<Base>().size(), 1u);
        EXPECT_EQ(world.FindObjectOfType<Tagged>(), static_cast<Tagged*>(with));
    }
    // Lists by an interface hold the interface parts, of the copy too once it is active.
    copy->SetActive(true);
    std::vector<Tagged*> tagged = world.FindObjectsOfType<Tagged>();
    EXPECT_EQ(tagged, (std::vector<Tagged*>{with, copy->GetComponent<WithInterface>()}));
    EXPECT_EQ(world.FindObjectsOfType<Plain>().size(), 2u);
    EXPECT_EQ(world.FindObjectsOfType<Other>().size(), 0u);
}

}  // namespace

// A system is found by type however often it is asked for, a second one of a type replaces
// the first, and while the world is torn down one that has gone is found absent, even after
// it was asked for before.
namespace {

struct FirstSystem : WorldSystem {};
bool gSecondSawFirstGone = false;
struct SecondSystem : WorldSystem {
    World* world = nullptr;
    void Added(World& w) override { world = &w; }
    ~SecondSystem() override { gSecondSawFirstGone = world->GetSystem<FirstSystem>() == nullptr; }
};

TEST(SceneTest, SystemsAreFoundByTypeAndGoneOnesAreAbsentAtTeardown) {
    {
        World world;
        EXPECT_EQ(world.GetSystem<FirstSystem>(), nullptr);
        auto* first = world.AddSystem<FirstSystem>();
        auto* second = world.AddSystem<SecondSystem>();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(world.GetSystem<FirstSystem>(), first);
            EXPECT_EQ(world.GetSystem<SecondSystem>(), second);
        }
    }
    EXPECT_TRUE(gSecondSawFirstGone);

    World world;
    world.AddSystem<FirstSystem>();
    EXPECT_NE(world.GetSystem<FirstSystem>(), nullptr);
    auto* replacement = world.AddSystem<FirstSystem>();
    EXPECT_EQ(world.GetSystem<FirstSystem>(), replacement);
}

}  // namespace

namespace {

// Reordering siblings: to the front, to the back, to a place, whether or not the moved
// object has children of its own.
TEST(SceneTest, SiblingsMoveToTheFrontTheBackOrAPlace) {
    World world;
    GameObject* parent = world.CreateGameObject("parent");
    std::vector<GameObject*> kids;
    for (const char* name : {"a", "b", "c", "d"}) {
        kids.push_back(world.CreateGameObject(name));
        kids.back()->transform->SetParent(parent->transform);
    }
    world.CreateGameObject("grandchild")->transform->SetParent(kids[2]->transform);
    auto order = [&] {
        std::string s;
        for (int i = 0; i < parent->transform->childCount(); ++i)
            s += parent->transform->GetChild(i)->gameObject->name();
        return s;
    };
    kids[0]->transform->SetAsLastSibling();  // no children of its own
    EXPECT_EQ(order(), "bcda");
    kids[2]->transform->SetAsLastSibling();  // one child of its own
    EXPECT_EQ(order(), "bdac");
    kids[2]->transform->SetAsFirstSibling();
    EXPECT_EQ(order(), "cbda");
    kids[3]->transform->SetSiblingIndex(1);
    EXPECT_EQ(order(), "cdba");
    world.CreateGameObject("root")->transform->SetAsLastSibling();  // no parent: nothing moves
    EXPECT_EQ(order(), "cdba");
}

}  // namespace
