// The ball pool: lookup by tag, growth from the pooled package, rebuild on a new character.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "engine/log/Log.h"
#include "play/ObjectPooling.h"

using namespace beadline;

namespace {

struct ObjectPoolingTest : ::testing::Test {
    test::GameWorld w;
    ObjectPooling* pool = nullptr;
    engine::GameObject* Template(const std::string& tag, int package) {
        auto* t = w->CreateTemplate(tag + " " + std::to_string(package));
        t->SetTag(tag);
        return t;
    }
    void Build(int packages, bool expand) {
        auto* go = w->CreateGameObject("pool");
        go->SetActive(false);
        pool = go->AddComponent<ObjectPooling>();
        for (int p = 0; p < packages; ++p) {
            PoolObject po;
            for (const char* tag : {"RedBall", "GreenBall", "YellowBall"})
                po.itemsToPool.push_back({Template(tag, p), expand, 2});
            pool->poolObject.push_back(po);
        }
        go->SetActive(true);
        w->Step();
    }
};

TEST_F(ObjectPoolingTest, HandsOutInactiveCopiesThenNone) {
    Build(1, false);
    ASSERT_EQ(pool->pooledObjects.size(), 6u);
    engine::GameObject* a = pool->GetPooledObjectByTag("GreenBall");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->activeSelf());
    a->SetActive(true);
    engine::GameObject* b = pool->GetPooledObjectByTag("GreenBall");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    b->SetActive(true);
    // All in use and the item may not grow: none.
    EXPECT_EQ(pool->GetPooledObjectByTag("GreenBall"), nullptr);
    a->SetActive(false);  // given back
    EXPECT_EQ(pool->GetPooledObjectByTag("GreenBall"), a);
}

TEST_F(ObjectPoolingTest, GrowsFromThePooledPackageAndRebuildDestroysEverything) {
    Build(2, true);
    for (int k = 0; k < 2; ++k)
        pool->GetPooledObjectByTag("RedBall")->SetActive(true);
    engine::GameObject* grown = pool->GetPooledObjectByTag("RedBall");
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(pool->pooledObjects.size(), 7u);
    // A copy of package 0's template (the pooled character), not of another character's.
    EXPECT_EQ(grown->name(), "RedBall 0");
    engine::Ref<engine::GameObject> inPlay(pool->pooledObjects[0].get());
    pool->DestroyPoolObject();
    pool->PoolingObject(1);
    w->Step();
    EXPECT_FALSE(inPlay);  // balls in play go too
    EXPECT_EQ(pool->pooledObjects.size(), 6u);

    // A pool whose package is out of the list has nothing to hand out or grow from.
    pool->DestroyPoolObject();
    {
        engine::LogCapture quiet;
        pool->PoolingObject(5);
    }
    EXPECT_EQ(pool->GetPooledObjectByTag("RedBall"), nullptr);
}

}  // namespace
