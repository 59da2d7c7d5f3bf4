// The grid selector of the collections and its purchase pop-up: first layout, choosing,
// buying, tab switching and the coin counter.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "collections/OnClickLevel.h"
#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "play/GameManager.h"
#include "state/BackGroundManager.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/LevelManager.h"
#include "state/SoundManager.h"

using namespace beadline;
using namespace engine;

namespace {

// Drives the collections grid from its first layout to a purchase. SetUp builds the managers with
// their item templates, the pop-up and a scroll view; the first step of the world then fills the
// grid with characters, backgrounds and levels, in that order. The tests tap cells, call Unlock on
// the pop-up or change the balance, and read the outcome from colours, marker children, texts,
// stored values and manager indices. The cell helpers rely on the fill order, so a test has to
// step the world before using them. Green stands for the current item and black for one that is
// not.
const Color kGreen{0, 1, 0, 1};
const Color kBlack{0, 0, 0, 1};

// Notes the unlock sounds requested while it lives.
struct SoundLog : Component {
    std::vector<std::string> played;
    void OnSound(const Sound& s, bool, float) {
        // Compares addresses, not contents, so only the manager's own unlock sound is noted; the
        // null check covers a request made while no manager exists.
        if (auto* sm = SoundManager::Instance(); sm && &s == &sm->unlock)
            played.push_back("unlock");
    }
};

// The pointers refer to objects of the world w and stay null until SetUp has run.
struct SelectorTest : ::testing::Test {
    test::GameWorld w;
    CoinManager* coins = nullptr;
    GameManager* gm = nullptr;
    PopUpController* popUp = nullptr;
    ScrollViewController* grid = nullptr;
    Scrollbar* bar = nullptr;
    SoundLog* sounds = nullptr;

    // Children are found by index later, so the order of the calls to this helper is part of the
    // layout.
    GameObject* Child(GameObject* parent, const std::string& name) {
        GameObject* go = w->CreateGameObject(name, parent->transform);
        go->AddComponent<RectTransform>();
        return go;
    }

    // Three characters, two backgrounds and two levels; item 1 of each costs 50, item 2 500.
    void SetUp() override {
        // The balance has to be stored before the coin manager is created, which starts from it.
        // 120 is enough for an item at 50 and too little for one at 500.
        w->prefs().SetInt(CoinManager::PPK_COINS, 120);
        coins = w->CreateGameObject("coins")->AddComponent<CoinManager>();
        auto* sm = w->CreateGameObject("sound")->AddComponent<SoundManager>();
        (void)sm;
        sounds = w->CreateGameObject("log")->AddComponent<SoundLog>();
        SoundManager::SoundRequested.Subscribe(sounds, &SoundLog::OnSound);
        gm = w->CreateGameObject("gm")->AddComponent<GameManager>();
        // Indexed by item number. Item 0 costs nothing, and only the characters are numerous
        // enough to reach 500.
        const int prices[3] = {0, 50, 500};

        auto* cm = w->CreateGameObject("characters")->AddComponent<CharacterManager>();
        for (int i = 0; i < 3; ++i) {
            GameObject* t = w->CreateTemplate("Char" + std::to_string(i));
            t->AddComponent<RectTransform>();
            t->AddComponent<Image>();
            t->AddComponent<Button>();
            t->AddComponent<Outline>();
            auto* c = t->AddComponent<Character>();
            c->characterName = "CHAR" + std::to_string(i);
            c->price = prices[i];
            auto* h = t->AddComponent<OnClickCharacter>();
            // The three balls take child indices 0 to 2, which puts Lock at 3 and Unlock at 4. The
            // marker checks on character cells use these two numbers.
            for (int k = 0; k < 3; ++k)
                Child(t, "Ball")->AddComponent<Image>();
            // Handles to objects inside the template are remapped when it is copied, so each cell
            // switches its own markers and not those of the template.
            h->lockImage = Child(t, "Lock");
            h->unlockImage = Child(t, "Unlock");
            cm->characters.emplace_back(t);
        }
        auto* bm = w->CreateGameObject("backgrounds")->AddComponent<BackGroundManager>();
        for (int i = 0; i < 2; ++i) {
            GameObject* t = w->CreateTemplate("Frame" + std::to_string(i));
            t->AddComponent<RectTransform>();
            t->AddComponent<Image>()->color = kBlack;
            // The button and the click handler sit on the picture, while the highlight colours the
            // image of the frame around it. Lock and Unlock are children 0 and 1 of the picture.
            GameObject* pic = Child(t, "Picture");
            pic->AddComponent<Image>();
            pic->AddComponent<Button>();
            auto* b = pic->AddComponent<BackGround>();
            b->backGroundName = "BG" + std::to_string(i);
            b->price = prices[i];
            auto* h = pic->AddComponent<OnClickBackGround>();
            h->lockImage = Child(pic, "Lock");
            h->unlockImage = Child(pic, "Unlock");
            bm->backGroundFrame.emplace_back(t);
        }
        auto* lm = w->CreateGameObject("levels")->AddComponent<LevelManager>();
        for (int i = 0; i < 2; ++i) {
            GameObject* t = w->CreateTemplate("Level" + std::to_string(i));
            auto* l = t->AddComponent<Level>();
            l->levelName = "LEVEL" + std::to_string(i);
            l->price = prices[i];
            lm->levelTests.push_back(LevelTest{t, nullptr});
        }

        GameObject* popGo = w->CreateGameObject("popup");
        popGo->AddComponent<RectTransform>();
        popUp = popGo->AddComponent<PopUpController>();
        // The pop-up is already awake here, but its Start waits for the first step, so these parts
        // are in place by then.
        popUp->priceText = Child(popGo, "Price")->AddComponent<Text>();
        popUp->messageText = Child(popGo, "Message")->AddComponent<Text>();
        popUp->btnUnlock = Child(popGo, "Unlock");
        popUp->btnBlock = Child(popGo, "Block");

        GameObject* view = w->CreateGameObject("view");
        view->AddComponent<RectTransform>();
        auto* scroll = view->AddComponent<ScrollRect>();
        bar = Child(view, "bar")->AddComponent<Scrollbar>();
        scroll->verticalScrollbar = bar;
        GameObject* content = Child(Child(view, "viewport"), "content");
        content->AddComponent<GridLayoutGroup>();
        scroll->content = content->GetComponent<RectTransform>();
        // Added once the scroll view, the bar and the layout group are in place, because
        // AddComponent wakes it at once. The coin text and the prefab are set after that, so they
        // are available from Start on but not in Awake.
        grid = content->AddComponent<ScrollViewController>();
        grid->coinText = Child(view, "coins");
        grid->coinText->AddComponent<Text>();
        GameObject* prefab = w->CreateTemplate("LevelCell");
        prefab->AddComponent<RectTransform>();
        prefab->AddComponent<Image>()->color = kBlack;
        GameObject* pic = Child(prefab, "Picture");
        pic->AddComponent<Image>();
        pic->AddComponent<Button>();
        pic->AddComponent<OnClickLevel>();
        // Lock comes before Unlock, which makes them children 0 and 1 of a level picture.
        Child(pic, "Lock");
        Child(pic, "Unlock");
        // Level templates carry no image or button, so their cells are made from this prefab,
        // whereas characters and backgrounds bring their own visuals.
        grid->imagePrefab = prefab;
    }

    // Characters are cells 0 to 2, backgrounds 3 and 4, levels 5 and 6. Hidden cells remain
    // children, so the numbers hold whichever tab is shown.
    GameObject* Cell(int index) { return grid->transform->GetChild(index)->gameObject; }
    GameObject* CharacterCell(int i) { return Cell(i); }
    // Returns the picture inside the cell, since that is what gets tapped and selected; 3 skips
    // the characters.
    GameObject* BackgroundPicture(int i) { return Cell(3 + i)->transform->GetChild(0)->gameObject; }
    GameObject* LevelPicture(int i) { return Cell(5 + i)->transform->GetChild(0)->gameObject; }
    Color OutlineOf(GameObject* cell) { return cell->GetComponent<Outline>()->effectColor; }
    // Takes the picture and goes up to its parent, the reverse of the step down in
    // BackgroundPicture and LevelPicture.
    Color FrameOf(GameObject* picture) {
        return picture->transform->parent()->gameObject->GetComponent<Image>()->color;
    }
    // Reads the child's own flag, so the answer does not depend on whether the tab around it is
    // hidden.
    bool Active(GameObject* parent, int child) {
        return parent->transform->GetChild(child)->gameObject->activeSelf();
    }
    void Tap(GameObject* go) { go->GetComponent<Button>()->Click(); }
};

TEST_F(SelectorTest, FirstLayoutOwnsAndHighlightsTheFirstItems) {
    w->Step();
    ASSERT_EQ(grid->transform->childCount(), 7);
    // The first item of each kind is recorded as owned by the layout itself, without a tap. At
    // price 0 this leaves the 120 coins untouched.
    for (const char* key : {"CHAR0", "BG0", "LEVEL0"})
        EXPECT_EQ(w->prefs().GetInt(key), 1) << key;
    EXPECT_EQ(ScrollViewController::CurrentSelectChar.get(), CharacterCell(0));
    EXPECT_EQ(ScrollViewController::CurrentSelectBackgr.get(), BackgroundPicture(0));
    EXPECT_EQ(ScrollViewController::CurrentSelectLevel.get(), LevelPicture(0));
    EXPECT_EQ(OutlineOf(CharacterCell(0)), kGreen);
    EXPECT_EQ(FrameOf(BackgroundPicture(0)), kGreen);
    EXPECT_EQ(FrameOf(LevelPicture(0)), kGreen);
    // Only the character tab is visible; the markers follow owned / affordable / too dear.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Cell(i)->activeSelf(), i < 3) << i;
    // Child 3 is the lock and child 4 the unlock marker. Character 0 is owned and shows neither,
    // character 1 costs 50 of 120 and shows child 4, character 2 costs 500 and shows child 3.
    EXPECT_FALSE(Active(CharacterCell(0), 3));
    EXPECT_FALSE(Active(CharacterCell(0), 4));
    EXPECT_FALSE(Active(CharacterCell(1), 3));
    EXPECT_TRUE(Active(CharacterCell(1), 4));
    EXPECT_TRUE(Active(CharacterCell(2), 3));
    EXPECT_FALSE(Active(CharacterCell(2), 4));
    EXPECT_EQ(Cell(0)->tag(), "Character");
    EXPECT_EQ(Cell(3)->tag(), "BackGround");
    EXPECT_EQ(Cell(5)->tag(), "Level");
    EXPECT_FALSE(popUp->gameObject->activeSelf());
}

TEST_F(SelectorTest, StoredIndexOutsideTheCollectionHighlightsNothing) {
    // Set before the step because the first layout picks the highlight from this index. With three
    // characters 9 is past the end, and the result is no selection instead of the nearest cell.
    CharacterManager::Instance()->SetCurrentCharacterIndex(9);
    w->Step();
    EXPECT_EQ(ScrollViewController::CurrentSelectChar.get(), nullptr);
}

TEST_F(SelectorTest, TappingOwnedCellsMovesTheHighlightAndApplies) {
    // Ownership is written before the layout so that these cells count as owned when tapped, and
    // no purchase is involved.
    w->prefs().SetInt("CHAR1", 1);
    w->prefs().SetInt("BG1", 1);
    w->Step();
    auto* cm = CharacterManager::Instance();
    Tap(CharacterCell(0));  // already current: nothing changes
    EXPECT_EQ(OutlineOf(CharacterCell(0)), kGreen);
    Tap(CharacterCell(1));
    EXPECT_EQ(OutlineOf(CharacterCell(1)), kGreen);
    EXPECT_EQ(OutlineOf(CharacterCell(0)), kBlack);
    EXPECT_EQ(cm->CurrentCharacterIndex(), 1);
    EXPECT_EQ(ScrollViewController::CurrentSelectChar.get(), CharacterCell(1));

    // A tab switch takes two calls: one hides the cells of the tab being left, the other shows
    // those of the new one.
    grid->ClearScrollViewByTag("Character");
    grid->ShowScrollViewByTag("BackGround");
    Tap(BackgroundPicture(1));
    EXPECT_EQ(FrameOf(BackgroundPicture(1)), kGreen);
    EXPECT_EQ(FrameOf(BackgroundPicture(0)), kBlack);
    EXPECT_EQ(BackGroundManager::Instance()->CurrentBackGroundIndex(), 1);
    // Owned items are applied directly, so none of the taps above opened the pop-up.
    EXPECT_FALSE(popUp->gameObject->activeSelf());
}

TEST_F(SelectorTest, BuyingWithEnoughAndTooFewCoins) {
    w->Step();
    Tap(CharacterCell(1));  // 50 of 120: offered
    ASSERT_TRUE(popUp->gameObject->activeSelf());
    EXPECT_EQ(popUp->messageText->text, "Do you want to unlock this model?");
    EXPECT_EQ(popUp->priceText->text, "50");
    EXPECT_TRUE(popUp->btnUnlock->activeSelf());
    EXPECT_FALSE(popUp->btnBlock->activeSelf());
    EXPECT_EQ(popUp->objectPopUp.get(), CharacterCell(1));

    Tap(CharacterCell(2));  // 500: refused, and the offer still points at the affordable one
    EXPECT_EQ(popUp->messageText->text, "You don't have enough coin");
    EXPECT_EQ(popUp->priceText->text, "500");
    EXPECT_FALSE(popUp->btnUnlock->activeSelf());
    EXPECT_TRUE(popUp->btnBlock->activeSelf());
    EXPECT_EQ(popUp->objectPopUp.get(), CharacterCell(1));

    // Unlock buys what objectPopUp refers to, not what was tapped last. The refused tap left it on
    // character 1, so 50 is paid and 120 becomes 70.
    popUp->Unlock();
    w->Step();
    EXPECT_EQ(coins->Coins(), 70);
    EXPECT_EQ(w->prefs().GetInt("CHAR1"), 1);
    EXPECT_FALSE(Active(CharacterCell(1), 4));
    EXPECT_FALSE(popUp->gameObject->activeSelf());
    // Exactly one entry: the refused tap on the dear character requested no unlock sound.
    EXPECT_EQ(sounds->played, std::vector<std::string>{"unlock"});
    // A purchase also selects the item, so the index and the highlight move without a second tap.
    EXPECT_EQ(CharacterManager::Instance()->CurrentCharacterIndex(), 1);
    EXPECT_EQ(OutlineOf(CharacterCell(1)), kGreen);
    EXPECT_EQ(OutlineOf(CharacterCell(0)), kBlack);

    // The balance dropped after the offer opened: unlock does nothing and the pop-up stays.
    grid->ClearScrollViewByTag("Character");
    grid->ShowScrollViewByTag("Level");
    Tap(LevelPicture(1));
    ASSERT_TRUE(popUp->btnUnlock->activeSelf());
    EXPECT_EQ(popUp->messageText->text, "Do you want to unlock this level?");
    // The offer was made at 70 coins for a price of 50. Taking 60 leaves 10, so Unlock has to
    // check the balance again and cannot rely on the check made at the tap.
    coins->RemoveCoins(60);
    popUp->Unlock();
    EXPECT_TRUE(popUp->gameObject->activeSelf());
    EXPECT_EQ(w->prefs().GetInt("LEVEL1"), 0);
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelIndex(), 0);
}

TEST_F(SelectorTest, MarkersFollowEveryChangeOfTheBalanceWhileShown) {
    w->Step();
    grid->ClearScrollViewByTag("Character");
    grid->ShowScrollViewByTag("Level");
    GameObject* level = LevelPicture(1);  // 50 of 120: affordable
    EXPECT_TRUE(Active(level, 1));
    EXPECT_FALSE(Active(level, 0));
    // Spending elsewhere (here: the character the player just bought) takes it out of reach
    // without the cell being shown again.
    coins->RemoveCoins(80);
    // 120 less 80 is 40, below the price of 50. No step lies in between, so the markers have to
    // change within the call that changes the balance.
    EXPECT_FALSE(Active(level, 1));
    EXPECT_TRUE(Active(level, 0));
    coins->AddCoins(10);
    // 40 plus 10 is exactly 50, and a balance equal to the price counts as affordable.
    EXPECT_TRUE(Active(level, 1));
    // A hidden cell is brought up to date when it is shown.
    grid->ClearScrollViewByTag("Level");
    coins->RemoveCoins(40);
    grid->ShowScrollViewByTag("Character");
    // The balance is now 10. This cell was hidden during all the changes and last showed the
    // unlock marker, so it is corrected on being shown.
    EXPECT_TRUE(Active(CharacterCell(1), 3));
    EXPECT_FALSE(Active(CharacterCell(1), 4));
    EXPECT_FALSE(Active(CharacterCell(0), 3));  // owned: no marker at all
    EXPECT_FALSE(Active(CharacterCell(0), 4));
}

TEST_F(SelectorTest, TabsSizeTheCellsAndScrollToTheTop) {
    w->Step();
    auto* layout = grid->GetComponent<GridLayoutGroup>();
    EXPECT_EQ(layout->cellSize, Vector2(250, 260));  // laid out with the character size
    // Any value other than 1 would do; it proves that the switch moves the bar to the top, which
    // is 1.
    bar->value = 0.2f;
    grid->ClearScrollViewByTag("Character");
    grid->ShowScrollViewByTag("Level");
    EXPECT_EQ(layout->cellSize, Vector2(207, 414));
    EXPECT_EQ(layout->spacing, Vector2(25, 75));
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Cell(i)->activeSelf(), i >= 5) << i;
    // A tag that matches no tab leaves the cell size as the last valid tab set it.
    grid->ShowScrollViewByTag("Nothing");
    EXPECT_EQ(layout->cellSize, Vector2(207, 414));
}

TEST_F(SelectorTest, CoinCounterFollowsTheBalance) {
    w->Step();
    // Only coinText was assigned in SetUp; the grid has looked up the Text component on it by now.
    Text* counter = grid->coinComponent.get();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text, "120");
    // The junk text shows that the counter is rewritten from the balance, 120 plus 5, and not
    // worked out from what it displayed before.
    counter->text = "lots";
    coins->AddCoins(5);
    w->Step();
    EXPECT_EQ(counter->text, "125");
}

TEST_F(SelectorTest, NewestPopUpReplacesTheOlder) {
    GameObject* older = popUp->gameObject;
    auto* newer = w->CreateGameObject("popup2")->AddComponent<PopUpController>();
    EXPECT_EQ(PopUpController::Instance(), newer);
    // The handle is made from a plain pointer to an object that is already destroyed and has to
    // read as null. Destroyed objects keep their memory until the next step, so no step may come
    // before this line.
    EXPECT_EQ(Ref<GameObject>(older), nullptr);
}

}  // namespace
