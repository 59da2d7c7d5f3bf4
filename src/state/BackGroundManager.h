#pragma once
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace beadline {

// The background collection: frame templates (grid cells whose first child is the picture)
// and the pictures derived from them. Long-lived (oldest instance wins).
class BackGroundManager : public SingleInstance<BackGroundManager> {
  public:
    static inline const std::string CURRENT_BackGround_KEY = "TARVO_CURRENT_BackGround";

    std::vector<engine::Ref<engine::GameObject>> backGroundFrame;
    std::vector<engine::Ref<engine::GameObject>> backGrounds;

    int CurrentBackGroundIndex() const;
    void SetCurrentBackGroundIndex(int index);

    void Awake() override;

  private:
};

}  // namespace beadline
