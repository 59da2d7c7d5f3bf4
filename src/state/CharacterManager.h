#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace beadline {

// The character collection (sets of ball looks) and the current choice. Long-lived.
class CharacterManager : public engine::Component {
  public:
    static inline const std::string CURRENT_CHARACTER_KEY = "TARVO_CURRENT_CHARACTER";
    static CharacterManager* Instance() { return instance_.get(); }

    std::vector<engine::Ref<engine::GameObject>> characters;

    int CurrentCharacterIndex() const;
    void SetCurrentCharacterIndex(int index);

    void Awake() override;
    void OnDestroy() override;

  private:
    static inline engine::Ref<CharacterManager> instance_;
};

}  // namespace beadline
