#pragma once
#include <optional>
#include <string>

#include "base/Subscriptions.h"
#include "collections/UnlockAction.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Outline.h"
#include "state/Character.h"

namespace beadline {

// The tap handler of a character cell of the grid selector: chooses an owned character at
// once, offers a locked one through the purchase pop-up, and buys it when the pop-up asks.
class OnClickCharacter : public engine::Component, public UnlockAction {
  public:
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::GameObject> unlockImage;
    engine::Ref<engine::Outline> outLine;
    engine::Ref<Character> characterData;

    // Bound to the cell's button.
    void OnClickChange();
    void Unlock() override;
    // Fills and opens the pop-up. A locked message replaces the refusal, an unlock message
    // (even an empty one) replaces the question.
    void HandlePopUp(int price, std::optional<std::string> messageUnlock,
                     std::optional<std::string> messageLock);
    void SelectCharacter();
    void ChangeOutLine();
    void ResetOutLine(engine::Color color, engine::Vector2 distance);

  protected:
    void Awake() override;
    // Shows the markers for the balance of the moment, and keeps them so while the cell is
    // shown: a purchase or a reward changes what the other cells can afford.
    void OnEnable() override;
    void OnDisable() override;
    // Recomputes the markers of a locked item from the balance.
    virtual void RefreshMarkers();

  private:
    void OnCoinsUpdated(int coins);
    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
