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

}  // namespace
