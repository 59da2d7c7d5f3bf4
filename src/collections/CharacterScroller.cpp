/*
 * Ties the character carousel to the game: the character manager supplies the templates and keeps
 * the chosen index, and applying a choice rebuilds the object pool.
 */
#include "collections/CharacterScroller.h"

#include "engine/scene/Layers.h"
#include "play/ObjectPooling.h"
#include "state/CharacterManager.h"

using namespace engine;

namespace beadline {

std::vector<GameObject*> CharacterScroller::Templates() const {
    std::vector<GameObject*> out;
    if (CharacterManager* cm = CharacterManager::Instance())
        for (const auto& c : cm->characters)
            out.push_back(c.get());
    return out;
}

int CharacterScroller::StoredIndex() const {
    CharacterManager* cm = CharacterManager::Instance();
    return cm ? cm->CurrentCharacterIndex() : 0;
}

void CharacterScroller::StoreIndex(int index) {
    if (CharacterManager* cm = CharacterManager::Instance()) cm->SetCurrentCharacterIndex(index);
}

void CharacterScroller::PrepareCopy(GameObject* /*copy*/) {}

void CharacterScroller::PutOnLayer(GameObject* copy) {
    copy->SetLayer(Layers::CharacterSelectionUI);
    // Direct children move to the layer along with the copy itself; the loop goes no deeper.
    for (int i = 0; i < copy->transform->childCount(); ++i)
        copy->transform->GetChild(i)->gameObject->SetLayer(Layers::CharacterSelectionUI);
}

void CharacterScroller::Apply(int index) {
    if (ObjectPooling* pool = ObjectPooling::SharedInstance()) {
        // The old pool is destroyed before the new one is filled. Select comes here only when the
        // number differs from the stored index, so choosing the current character again leaves the
        // pool alone.
        pool->DestroyPoolObject();
        pool->PoolingObject(index);
    }
}

}  // namespace beadline
