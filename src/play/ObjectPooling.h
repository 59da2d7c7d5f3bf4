#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace beadline {

// One template of a pool package; its tag is the lookup key.
struct ObjectPoolItem {
    engine::Ref<engine::GameObject> objectToPool;
    bool shouldExpand = false;
    int amountToPool = 0;
};

// The templates of one character's balls.
struct PoolObject {
    std::vector<ObjectPoolItem> itemsToPool;
};

// Copies every ball template of the current character up front and hands out inactive copies
// by tag. Users borrow a copy by activating it and give it back by deactivating it.
class ObjectPooling : public engine::Component {
  public:
    static ObjectPooling* SharedInstance() { return sharedInstance_.get(); }

    std::vector<PoolObject> poolObject;
    std::vector<engine::Ref<engine::GameObject>> pooledObjects;

    void PoolingObject(int packageID);
    void DestroyPoolObject();
    // An inactive copy with the tag, grown from the pooled package when its item allows; none
    // otherwise.
    engine::GameObject* GetPooledObjectByTag(const std::string& tag);
    // The current package's template with the tag (its look), or null; nothing is copied.
    const engine::GameObject* TemplateByTag(const std::string& tag) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::GameObject* MakeCopy(const engine::GameObject* original);
    int pooledPackage_ = -1;  // the package PoolingObject last filled the pool from
    static inline engine::Ref<ObjectPooling> sharedInstance_;
};

}  // namespace beadline
