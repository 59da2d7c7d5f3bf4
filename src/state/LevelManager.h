#pragma once
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/scene/Component.h"
#include "state/LevelTest.h"

namespace beadline {

// The level collection in order and the current choice. Long-lived (oldest instance wins).
class LevelManager : public SingleInstance<LevelManager> {
  public:
    static inline const std::string CURRENT_Level_KEY = "TARVO_CURRENT_Level";

    std::vector<engine::Ref<engine::GameObject>> Levels;
    std::vector<LevelTest> levelTests;

    // The stored index, unchecked against the list (readers clamp it where they use it).
    int CurrentLevelIndex() const;
    void SetCurrentLevelIndex(int index);

  private:
};

}  // namespace beadline
