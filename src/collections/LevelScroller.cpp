/*
 * Supplies what the shared carousel base needs to know about levels: which objects to copy, which
 * index is stored, how a copy is dressed and layered, and how a choice takes effect. Templates and
 * index both come from LevelManager, and a chosen index goes on to the player controller. When a
 * manager is absent, each method falls back to an empty list, index 0 or no action.
 */
#include "collections/LevelScroller.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Layers.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/BackGroundManager.h"
#include "state/LevelManager.h"

using namespace engine;

namespace beadline {

// The pointers are borrowed from the manager's entries, in their order. An entry without a level
// still adds a null, so position i in the result stays levelTests[i].
std::vector<GameObject*> LevelScroller::Templates() const {
    std::vector<GameObject*> out;
    if (LevelManager* lm = LevelManager::Instance())
        for (const LevelTest& t : lm->levelTests)
            out.push_back(t.level.get());
    return out;
}

// Without a manager the answer is 0, which a caller can't tell apart from a stored first level.
int LevelScroller::StoredIndex() const {
    LevelManager* lm = LevelManager::Instance();
    return lm ? lm->CurrentLevelIndex() : 0;
}

void LevelScroller::StoreIndex(int index) {
    if (LevelManager* lm = LevelManager::Instance()) lm->SetCurrentLevelIndex(index);
}

// Only direct children named exactly "Plane" are repainted, and each one that matches is, since
// the loop doesn't stop at the first.
void LevelScroller::PrepareCopy(GameObject* copy) {
    // Every level in the carousel shows the second background, whatever the current one is.
    BackGroundManager* bm = BackGroundManager::Instance();
    // Index 1 is read below, so two entries are needed and the second must be filled; otherwise
    // the copy keeps its template's look.
    if (!bm || bm->backGrounds.size() < 2 || !bm->backGrounds[1]) return;
    auto* image = bm->backGrounds[1]->GetComponent<Image>();
    if (!image) return;
    for (int i = 0; i < copy->transform->childCount(); ++i) {
        GameObject* child = copy->transform->GetChild(i)->gameObject;
        if (child->name() != "Plane") continue;
        if (auto* r = child->GetComponent<SpriteRenderer>()) {
            r->sprite = image->sprite;
            r->color = image->color;
        }
    }
}

// Three depths are named: the copy, its direct children, and the first child of the first child.
void LevelScroller::PutOnLayer(GameObject* copy) {
    copy->SetLayer(Layers::LevelSelectionUI);
    Transform* t = copy->transform;
    // Both counts are checked before the nested GetChild(0) calls, so a copy with no children or
    // an empty first child passes through.
    if (t->childCount() > 0 && t->GetChild(0)->childCount() > 0)
        t->GetChild(0)->GetChild(0)->gameObject->SetLayer(Layers::LevelSelectionUI);
    for (int i = 0; i < t->childCount(); ++i)
        t->GetChild(i)->gameObject->SetLayer(Layers::LevelSelectionUI);
}

void LevelScroller::Apply(int index) {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->playerController) gm->playerController->instantiateNewLevel(index);
}

}  // namespace beadline
