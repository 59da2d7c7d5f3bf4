#pragma once
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace beadline {

// The character collection (sets of ball looks) and the current choice. Long-lived.
class CharacterManager : public SingleInstance<CharacterManager> {
  public:
    static inline const std::string CURRENT_CHARACTER_KEY = "TARVO_CURRENT_CHARACTER";

    std::vector<engine::Ref<engine::GameObject>> characters;

    int CurrentCharacterIndex() const;
    void SetCurrentCharacterIndex(int index);

  private:
};

}  // namespace beadline
