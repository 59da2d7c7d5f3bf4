#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "state/CollectionManager.h"

namespace beadline {

// The background collection: frame templates (grid cells whose first child is the picture)
// and the pictures derived from them. Long-lived (oldest instance wins).
class BackGroundManager : public CollectionManager<BackGroundManager> {
  public:
    static inline const std::string CURRENT_BackGround_KEY = "TARVO_CURRENT_BackGround";
    static const std::string& CurrentKey() { return CURRENT_BackGround_KEY; }

    std::vector<engine::Ref<engine::GameObject>> backGroundFrame;
    std::vector<engine::Ref<engine::GameObject>> backGrounds;

    int CurrentBackGroundIndex() const { return StoredIndex(); }
    void SetCurrentBackGroundIndex(int index) { StoreIndex(index); }

    void Awake() override;
};

}  // namespace beadline
