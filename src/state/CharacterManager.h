#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "state/CollectionManager.h"

namespace beadline {

// The character collection (sets of ball looks) and the current choice. Long-lived.
class CharacterManager : public CollectionManager<CharacterManager> {
  public:
    static inline const std::string CURRENT_CHARACTER_KEY = "TARVO_CURRENT_CHARACTER";
    static const std::string& CurrentKey() { return CURRENT_CHARACTER_KEY; }

    std::vector<engine::Ref<engine::GameObject>> characters;

    int CurrentCharacterIndex() const { return StoredIndex(); }
    void SetCurrentCharacterIndex(int index) { StoreIndex(index); }
};

}  // namespace beadline
