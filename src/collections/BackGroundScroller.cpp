/*
 * Ties the background carousel to the game: the background manager supplies the templates and
 * keeps the chosen index, and the player controller puts a choice into play.
 */
#include "collections/BackGroundScroller.h"

#include "engine/scene/Layers.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/BackGroundManager.h"

using namespace engine;

namespace beadline {

std::vector<GameObject*> BackGroundScroller::Templates() const {
    std::vector<GameObject*> out;
    // Null entries are passed on, not dropped: SetUp skips them but numbers each copy by its
    // position here.
    if (BackGroundManager* bm = BackGroundManager::Instance())
        for (const auto& b : bm->backGrounds)
            out.push_back(b.get());
    return out;
}

int BackGroundScroller::StoredIndex() const {
    BackGroundManager* bm = BackGroundManager::Instance();
    return bm ? bm->CurrentBackGroundIndex() : 0;
}

void BackGroundScroller::StoreIndex(int index) {
    if (BackGroundManager* bm = BackGroundManager::Instance()) bm->SetCurrentBackGroundIndex(index);
}

void BackGroundScroller::PrepareCopy(GameObject* /*copy*/) {}

void BackGroundScroller::PutOnLayer(GameObject* copy) {
    copy->SetLayer(Layers::BackGroundSelectionUI);
}

void BackGroundScroller::Apply(int index) {
    GameManager* gm = GameManager::Instance();
    // Select stores the index afterwards even when there is no player controller to apply it to.
    if (gm && gm->playerController) gm->playerController->SetBackGround(index);
}

}  // namespace beadline
