// The ball pool: lookup by tag, growth from the second package, rebuild on a new character.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "core/ObjectPooling.h"

using namespace beadline;

namespace {

struct ObjectPoolingTest : ::testing::Test {
    test::GameWorld w;
    ObjectPooling* pool = nullptr;
    engine::GameObject* Template(const std::string& tag) {
        auto* t = w->CreateTemplate(tag);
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
                po.itemsToPool.push_back({Template(tag), expand, 2});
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
    // All in use, no second package to grow from: none, not a read past the list.
    EXPECT_EQ(pool->GetPooledObjectByTag("GreenBall"), nullptr);
    a->SetActive(false);  // given back
    EXPECT_EQ(pool->GetPooledObjectByTag("GreenBall"), a);
}

TEST_F(ObjectPoolingTest, GrowsFromPackageOneAndRebuildDestroysEverything) {
    Build(2, true);
    for (int k = 0; k < 2; ++k)
        pool->GetPooledObjectByTag("RedBall")->SetActive(true);
    engine::GameObject* grown = pool->GetPooledObjectByTag("RedBall");
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(pool->pooledObjects.size(), 7u);
    engine::Ref<engine::GameObject> inPlay(pool->pooledObjects[0].get());
    pool->DestroyPoolObject();
    pool->PoolingObject(1);
    w->Step();
    EXPECT_FALSE(inPlay);  // balls in play go too
    EXPECT_EQ(pool->pooledObjects.size(), 6u);
}

}  // namespace
