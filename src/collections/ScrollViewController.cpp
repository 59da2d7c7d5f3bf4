/*
 * Builds the grid of selection cells and keeps the coin text equal to the balance. Start lays out
 * characters, backgrounds and levels under one transform, then hides the last two kinds so that
 * characters show first. Each layout tags its cells, opens the first item, highlights the current
 * one, sets the markers and binds the button. Tabs work on those tags: showing a tag only
 * activates its cells, so the other tags have to be cleared by separate calls.
 */
#include "collections/ScrollViewController.h"

#include <charconv>

#include "collections/OnClickLevel.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "play/ObjectPooling.h"
#include "state/BackGroundManager.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/LevelManager.h"

using namespace engine;

namespace beadline {

namespace {

// Without a coin manager the balance counts as 0, so an item with a positive price is shown as
// unaffordable.
int Balance() {
    CoinManager* coins = CoinManager::Instance();
    return coins ? coins->Coins() : 0;
}

// Returns null for a null object or a missing child, which SetActiveIf then accepts; cells with
// fewer children need no special case.
GameObject* ChildObject(GameObject* go, int index) {
    if (!go || go->transform->childCount() <= index) return nullptr;
    return go->transform->GetChild(index)->gameObject;
}

void SetActiveIf(GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// Layout rule for the markers of a freshly made cell.
void LayoutMarkers(GameObject* lock, GameObject* unlock, bool unlocked, int price) {
    // An owned item shows neither marker, whatever the balance.
    if (unlocked) {
        SetActiveIf(lock, false);
        SetActiveIf(unlock, false);
        return;
    }
    // Exactly one marker shows for a locked item: at a price of 50, a balance of 50 shows the
    // unlock marker and 49 the lock marker.
    bool affordable = Balance() >= price;
    SetActiveIf(lock, !affordable);
    SetActiveIf(unlock, affordable);
}

// The cell's button calls the most derived handler's choice: each kind declares its own.
template <class Handler>
void BindButton(GameObject* root, Handler* handler) {
    if (!handler) return;
    // A button on the handler's own object is preferred; the cell root is tried only when there is
    // none. This covers cells whose handler sits on a child picture.
    Button* b = handler->gameObject->template GetComponent<Button>();
    if (!b && root) b = root->GetComponent<Button>();
    if (b) b->onClick.Subscribe(handler, &Handler::OnClickChange);
}

}  // namespace

void ScrollViewController::Start() {
    if (coinText) coinComponent = coinText->GetComponent<Text>();
    if (coinComponent) coinComponent->text = std::to_string(Balance());
    GridLayoutCharacter();
    GridLayoutBackGround();
    GridLayoutLevel();
    // Clearing works on the children present at the moment, so it has to follow the layouts.
    ClearScrollViewByTag(kBackGroundTag);
    ClearScrollViewByTag(kLevelTag);
}

// Compares the number on screen with the balance each frame and writes the text only when they
// differ.
void ScrollViewController::Update() {
    if (!coinComponent) return;
    const std::string& s = coinComponent->text;
    int shown = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), shown);
    // The whole text must be a number. For "12x" parsing stops after 12, short of the end, so the
    // value counts as 0 and a balance of 12 rewrites the text as "12".
    if (ec != std::errc() || end != s.data() + s.size()) shown = 0;
    int balance = Balance();
    if (shown != balance) coinComponent->text = std::to_string(balance);
}

// With withSpacing false the grid keeps the spacing it already has, as in the first character
// layout; opening a tab passes true.
void ScrollViewController::SetCellSize(Vector2 size, bool withSpacing) {
    auto* grid = GetComponent<GridLayoutGroup>();
    if (!grid) return;
    grid->cellSize = size;
    if (withSpacing) grid->spacing = {25, 75};
}

void ScrollViewController::GridLayoutCharacter() {
    SetCellSize(ballBoardSize, false);
    CharacterManager* cm = CharacterManager::Instance();
    if (!cm) return;
    ObjectPooling* pool = ObjectPooling::SharedInstance();
    for (size_t i = 0; i < cm->characters.size(); ++i) {
        // An empty slot makes no cell but still uses up its index, so cell numbers keep matching
        // the manager's list.
        if (!cm->characters[i]) continue;
        GameObject* cell = world().Instantiate(cm->characters[i].get(), transform);
        if (!cell) continue;
        cell->SetTag(kCharacterTag);
        auto* record = cell->GetComponent<Character>();
        // Done before the markers are laid out below, because they read IsUnlocked; the first
        // character therefore starts without markers.
        if (record && i == 0) record->Unlock(true);
        auto* handler = cell->GetComponent<OnClickCharacter>();
        if (static_cast<int>(i) == cm->CurrentCharacterIndex()) {
            CurrentSelectChar = cell;
            if (handler) handler->ChangeOutLine();
        }
        if (record) {
            // Children 0 to 2 hold the ball pictures, so the markers of a character cell are
            // children 3 and 4.
            LayoutMarkers(ChildObject(cell, 3), ChildObject(cell, 4), record->IsUnlocked(),
                          record->price);
            record->characterSequenceNumber = static_cast<int>(i);
        }
        // The three ball looks of this character, from the pool's package of the same index.
        if (pool && i < pool->poolObject.size()) {
            const auto& items = pool->poolObject[i].itemsToPool;
            // Stops at three pictures or at the end of the package: with two items, the third
            // picture keeps the sprite of its prefab.
            for (int k = 0; k < 3 && k < static_cast<int>(items.size()); ++k) {
                GameObject* picture = ChildObject(cell, k);
                auto* image = picture ? picture->GetComponent<Image>() : nullptr;
                auto* ball = items[k].objectToPool
                                 ? items[k].objectToPool->GetComponent<SpriteRenderer>()
                                 : nullptr;
                if (image && ball) image->sprite = ball->sprite;
            }
        }
        BindButton(cell, handler);
    }
}

// The cell root is the frame, and its first child is the picture that carries the record, the
// handler and the markers.
void ScrollViewController::GridLayoutBackGround() {
    BackGroundManager* bm = BackGroundManager::Instance();
    if (!bm) return;
    for (size_t i = 0; i < bm->backGroundFrame.size(); ++i) {
        if (!bm->backGroundFrame[i]) continue;
        GameObject* cell = world().Instantiate(bm->backGroundFrame[i].get(), transform);
        if (!cell) continue;
        // The tag goes on the root because showing and clearing look only at the grid's direct
        // children.
        cell->SetTag(kBackGroundTag);
        GameObject* picture = ChildObject(cell, 0);
        if (!picture) continue;
        auto* record = picture->GetComponent<BackGround>();
        if (record && i == 0) record->Unlock(true);
        auto* handler = picture->GetComponent<OnClickBackGround>();
        if (static_cast<int>(i) == bm->CurrentBackGroundIndex()) {
            // The picture is stored and not the root, since Unhighlight looks for the handler on
            // the stored object itself.
            CurrentSelectBackgr = picture;
            if (handler) handler->ChangeOutLine();
        }
        if (record) {
            LayoutMarkers(ChildObject(picture, 0), ChildObject(picture, 1), record->IsUnlocked(),
                          record->price);
            record->backGroundSequenceNumber = static_cast<int>(i);
        }
        BindButton(cell, handler);
    }
}

void ScrollViewController::GridLayoutLevel() {
    LevelManager* lm = LevelManager::Instance();
    // All level cells are made from one prefab, so without it there is nothing to lay out.
    if (!lm || !imagePrefab) return;
    for (size_t i = 0; i < lm->levelTests.size(); ++i) {
        GameObject* cell = world().Instantiate(imagePrefab.get(), transform);
        if (!cell) continue;
        cell->SetTag(kLevelTag);
        GameObject* picture = ChildObject(cell, 0);
        if (!picture) continue;
        const LevelTest& entry = lm->levelTests[i];
        // The template's own record: the grid reads and writes the state the data names.
        Level* record = entry.level ? entry.level->GetComponent<Level>() : nullptr;
        if (auto* image = picture->GetComponent<Image>()) image->sprite = entry.levelImage;
        auto* handler = picture->GetComponent<OnClickLevel>();
        // The record sits on the level template, not on the picture, so it must be handed over
        // here before a click can read it.
        if (handler) handler->levelData = record;
        if (record && i == 0) record->Unlock(true);
        if (static_cast<int>(i) == lm->CurrentLevelIndex()) {
            CurrentSelectLevel = picture;
            if (handler) handler->ChangeOutLine();
        }
        if (record) {
            LayoutMarkers(ChildObject(picture, 0), ChildObject(picture, 1), record->IsUnlocked(),
                          record->price);
            // Written to the template's record, which is shared, so the number is seen wherever
            // that level's record is read.
            record->levelSequenceNumber = static_cast<int>(i);
        }
        BindButton(cell, handler);
    }
}

// Climbs from the grid content to its grandparent to find the scroll view; if either ancestor is
// missing, scrolling is skipped and the cells are still shown.
void ScrollViewController::ShowScrollViewByTag(const std::string& tag) {
    Transform* parent = transform->parent();
    Transform* view = parent ? parent->parent() : nullptr;
    if (auto* scroll = view ? view->gameObject->GetComponent<ScrollRect>() : nullptr) {
        // Both the bar and the view are set to 1, the top, so a tab doesn't open at the position
        // left by the previous one.
        if (scroll->verticalScrollbar) scroll->verticalScrollbar->value = 1.0f;
        scroll->SetVerticalNormalizedPosition(1.0f);
    }
    // Each kind has its own cell size on the one shared grid. A tag that matches none leaves the
    // size as it was.
    if (tag == kBackGroundTag)
        SetCellSize(backgroundBoardSize, true);
    else if (tag == kCharacterTag)
        SetCellSize(ballBoardSize, true);
    else if (tag == kLevelTag)
        SetCellSize(levelBoardSize, true);
    for (int i = 0; i < transform->childCount(); ++i) {
        GameObject* child = transform->GetChild(i)->gameObject;
        if (child->CompareTag(tag)) child->SetActive(true);
    }
}

// Deactivated cells remain children of the grid, so indices don't shift during the loop and the
// cells can be shown again later.
void ScrollViewController::ClearScrollViewByTag(const std::string& tag) {
    for (int i = 0; i < transform->childCount(); ++i) {
        GameObject* child = transform->GetChild(i)->gameObject;
        if (child->CompareTag(tag)) child->SetActive(false);
    }
}

}  // namespace beadline
