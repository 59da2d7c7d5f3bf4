// Unlock rules and the managers' current indices.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "state/Character.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/Level.h"
#include "state/LevelManager.h"

using namespace beadline;

namespace {

// Checks what makes an item count as unlocked, what an unlock costs, and how the managers keep
// their current index. MakeLevel and SetCoins prepare an item and a balance in one GameWorld, and
// the tests then compare the result of Unlock with the coins left and the value stored under the
// item's name. The world is declared before the coin manager because the manager is created from
// it during construction.
struct ItemsTest : ::testing::Test {
    test::GameWorld w;
    CoinManager* coins = w->CreateGameObject("coins")->AddComponent<CoinManager>();
    Level* MakeLevel(const std::string& name, int price, bool isFree) {
        auto* go = w->CreateGameObject(name);
        // The object stays inactive while the fields are filled, so the component wakes with its
        // name, price and free flag already set.
        go->SetActive(false);
        auto* l = go->AddComponent<Level>();
        l->levelName = name;
        l->price = price;
        l->isFree = isFree;
        go->SetActive(true);
        return l;
    }
    void SetCoins(int c) {
        // Emptying the balance first makes the result exactly c, whatever the last case left:
        // after the case that ends with 99, 99 is removed before the new amount is added.
        coins->RemoveCoins(coins->Coins());
        coins->AddCoins(c);
    }
};

TEST_F(ItemsTest, UnlockRules) {
    struct Case {
        const char* what;
        int price;
        bool isFree;
        int stored;  // -1: absent
        int balance;
        bool isDefault;
        bool result;
        int balanceAfter;
        int storedAfter;  // -1: absent
    };
    const Case cases[] = {
        {"free item", 100, true, -1, 0, false, true, 0, -1},
        {"stored 1", 100, false, 1, 0, false, true, 0, 1},
        {"stored 2 is locked; default unlock is free", 100, false, 2, 0, true, true, 0, 1},
        {"exact balance", 100, false, -1, 100, false, true, 0, 1},
        {"one coin short", 100, false, 0, 99, false, false, 99, 0},
        {"price 0 with zero balance", 0, false, -1, 0, false, true, 0, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name for each case gives it its own key in the store, so no case sees the unlock
        // of another.
        std::string name = "LEVEL" + std::to_string(n++);
        if (c.stored >= 0) w->prefs().SetInt(name, c.stored);
        SetCoins(c.balance);
        Level* l = MakeLevel(name, c.price, c.isFree);
        EXPECT_EQ(l->Unlock(c.isDefault), c.result) << c.what;
        EXPECT_EQ(coins->Coins(), c.balanceAfter) << c.what;
        // HasKey keeps an absent key (-1) apart from a stored 0, which the free item and the
        // refused purchase rely on.
        EXPECT_EQ(w->prefs().HasKey(name) ? w->prefs().GetInt(name) : -1, c.storedAfter) << c.what;
        EXPECT_EQ(l->IsUnlocked(), c.result) << c.what;
    }
}

TEST_F(ItemsTest, NamesAreUpperCasedAndShareState) {
    SetCoins(10);
    Level* a = MakeLevel("Spiral", 10, false);
    Level* b = MakeLevel("SPIRAL", 10, false);
    EXPECT_EQ(a->levelName, "SPIRAL");
    EXPECT_TRUE(a->Unlock(false));
    // b was never bought; it is unlocked because both names become the same key.
    EXPECT_TRUE(b->IsUnlocked());
    EXPECT_EQ(coins->Coins(), 0);
}

TEST_F(ItemsTest, ManagersIndicesAndSingleInstance) {
    auto* lm = w->CreateGameObject("levels")->AddComponent<LevelManager>();
    auto* cm = w->CreateGameObject("characters")->AddComponent<CharacterManager>();
    EXPECT_EQ(lm->CurrentLevelIndex(), 0);
    EXPECT_EQ(cm->CurrentCharacterIndex(), 0);
    lm->SetCurrentLevelIndex(3);
    w.Open();  // reopen the store as after a restart of the app
    w->CreateGameObject("coins")->AddComponent<CoinManager>();
    auto* lm2 = w->CreateGameObject("levels")->AddComponent<LevelManager>();
    EXPECT_EQ(lm2->CurrentLevelIndex(), 3);
    // A handle rather than a plain pointer, because adding a second LevelManager destroys the new
    // object and the check below needs to see that.
    engine::Ref<engine::GameObject> copy(w->CreateGameObject("levels copy"));
    copy->AddComponent<LevelManager>();
    EXPECT_FALSE(copy);
    EXPECT_EQ(LevelManager::Instance(), lm2);
}

}  // namespace
