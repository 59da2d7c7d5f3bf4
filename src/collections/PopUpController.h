#pragma once
#include <string>

#include "base/Singleton.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace beadline {

// The purchase pop-up of the grid selector: a message, the price, and either the unlock
// button or the blocked one. The newest pop-up wins; an older one is destroyed at once.
class PopUpController : public SingleInstance<PopUpController, InstanceRule::NewestWins> {
  public:
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::GameObject> btnUnlock;
    engine::Ref<engine::GameObject> btnBlock;
    // The cell the unlock button buys for.
    engine::Ref<engine::GameObject> objectPopUp;

    void ShowPopUp(bool canUnlock);
    void HidePopUp();
    void SetPrice(int price);
    void SetMassage(const std::string& message);
    // Bound to the unlock button.
    void Unlock();

    void Start() override;
};

}  // namespace beadline
