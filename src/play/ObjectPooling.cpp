/*
 * Keeps a list of ball copies made from one character's package and lends them out by tag. Start
 * picks the package by the current character's index and fills the list. A copy's active flag is
 * the only record of whether it is lent, so borrowing and returning need no call here. When no
 * copy is free, a lookup may grow the list from the same package, which pooledPackage_ remembers.
 */
#include "play/ObjectPooling.h"

#include "engine/log/Log.h"
#include "engine/scene/World.h"
#include "state/CharacterManager.h"
#include "state/ItemUnlock.h"

namespace beadline {

void ObjectPooling::Awake() {
    sharedInstance_ = this;
}

void ObjectPooling::OnDestroy() {
    // A pool that woke later may have taken the shared place already; it must not be cleared by
    // the older one's end.
    if (sharedInstance_.get() == this) sharedInstance_ = nullptr;
}

void ObjectPooling::Start() {
    int index = 0;
    if (CharacterManager* cm = CharacterManager::Instance()) index = cm->CurrentCharacterIndex();
    PoolingObject(ItemUnlock::ClampIndex(index, poolObject.size()));
}

engine::GameObject* ObjectPooling::MakeCopy(const engine::GameObject* original) {
    engine::GameObject* copy = world().Instantiate(original, original->transform->position(),
                                                   original->transform->rotation(), nullptr);
    if (copy) copy->SetActive(false);
    return copy;
}

void ObjectPooling::PoolingObject(int packageID) {
    pooledObjects.clear();
    // Stays -1 when the package is refused below, so neither TemplateByTag nor growth uses the
    // former package.
    pooledPackage_ = -1;
    if (packageID < 0 || static_cast<size_t>(packageID) >= poolObject.size()) {
        engine::Log::Warning("ball pool: no package " + std::to_string(packageID) + " (have " +
                             std::to_string(poolObject.size()) + ")");
        return;
    }
    for (const ObjectPoolItem& item : poolObject[static_cast<size_t>(packageID)].itemsToPool) {
        const engine::GameObject* tpl = item.objectToPool.get();
        if (!tpl) continue;
        // An amount of 0 makes no copies up front; such an item is served only by growth, if
        // shouldExpand is set.
        for (int n = 0; n < item.amountToPool; ++n)
            if (engine::GameObject* copy = MakeCopy(tpl)) pooledObjects.emplace_back(copy);
    }
    pooledPackage_ = packageID;
}

void ObjectPooling::DestroyPoolObject() {
    // The entries stay in the list after this. GetPooledObjectByTag passes over them by its null
    // and destroyRequested tests.
    for (auto& ref : pooledObjects)
        if (engine::GameObject* go = ref.get()) world().Destroy(go);
}

const engine::GameObject* ObjectPooling::TemplateByTag(const std::string& tag) const {
    if (pooledPackage_ < 0 || static_cast<size_t>(pooledPackage_) >= poolObject.size())
        return nullptr;
    for (const ObjectPoolItem& item : poolObject[static_cast<size_t>(pooledPackage_)].itemsToPool)
        if (const engine::GameObject* tpl = item.objectToPool.get(); tpl && tpl->CompareTag(tag))
            return tpl;
    return nullptr;
}

engine::GameObject* ObjectPooling::GetPooledObjectByTag(const std::string& tag) {
    for (auto& ref : pooledObjects) {
        engine::GameObject* go = ref.get();
        if (go && !go->activeInHierarchy() && !go->destroyRequested() && go->CompareTag(tag))
            return go;
    }
    // Growth copies the pooled package's own templates: a ball grown mid-run must look like
    // the others of the chosen character. Without a pooled package there is nothing to grow.
    if (pooledPackage_ < 0 || static_cast<size_t>(pooledPackage_) >= poolObject.size())
        return nullptr;
    for (const ObjectPoolItem& item : poolObject[static_cast<size_t>(pooledPackage_)].itemsToPool) {
        const engine::GameObject* tpl = item.objectToPool.get();
        // An item that may not expand is skipped rather than ending the search, so a later item
        // with the same tag can still grow.
        if (!tpl || !item.shouldExpand || !tpl->CompareTag(tag)) continue;
        engine::GameObject* copy = MakeCopy(tpl);
        if (!copy) return nullptr;
        // The new copy joins the list while still inactive. The caller must activate it before
        // asking again, or the same copy can be handed out twice.
        pooledObjects.emplace_back(copy);
        return copy;
    }
    return nullptr;
}

}  // namespace beadline
