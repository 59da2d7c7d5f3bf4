#pragma once
#include "engine/scene/Component.h"

namespace engine {

// Opacity and interactivity for a whole branch of the UI: alpha multiplies down the
// hierarchy (a child group's alpha times its parents'), and a group that is not interactable
// makes every button below it non-interactable.
class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    // False lets the pointer pass through the branch to what lies beneath.
    bool blocksRaycasts = true;
    // Starts a new chain: parents' groups do not apply below this one.
    bool ignoreParentGroups = false;
};

}  // namespace engine
