#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "state/CollectionManager.h"
#include "state/LevelTest.h"

namespace beadline {

// The level collection in order and the current choice. Long-lived (oldest instance wins).
class LevelManager : public CollectionManager<LevelManager> {
  public:
    static inline const std::string CURRENT_Level_KEY = "TARVO_CURRENT_Level";
    static const std::string& CurrentKey() { return CURRENT_Level_KEY; }

    std::vector<engine::Ref<engine::GameObject>> Levels;
    std::vector<LevelTest> levelTests;

    // The stored index, unchecked against the list (readers clamp it where they use it).
    int CurrentLevelIndex() const { return StoredIndex(); }
    void SetCurrentLevelIndex(int index) { StoreIndex(index); }
};

}  // namespace beadline
