/*
 * Fills, shows and hides the purchase pop-up, and passes a press of its unlock button to the cell
 * recorded in objectPopUp.
 */
#include "collections/PopUpController.h"

#include "collections/UnlockAction.h"
#include "engine/scene/World.h"

namespace beadline {

void PopUpController::Start() {
    HidePopUp();
}

// The buttons get opposite states before the pop-up itself is activated, so it appears with the
// right one.
void PopUpController::ShowPopUp(bool canUnlock) {
    if (btnUnlock) btnUnlock->SetActive(canUnlock);
    if (btnBlock) btnBlock->SetActive(!canUnlock);
    gameObject->SetActive(true);
}

void PopUpController::HidePopUp() {
    gameObject->SetActive(false);
}

void PopUpController::SetPrice(int price) {
    if (priceText) priceText->text = std::to_string(price);
}

void PopUpController::SetMassage(const std::string& message) {
    if (messageText) messageText->text = message;
}

void PopUpController::Unlock() {
    if (!objectPopUp) return;
    // Looked up by interface, so one call serves every cell kind.
    if (auto* action = objectPopUp->GetComponent<UnlockAction>()) action->Unlock();
}

}  // namespace beadline
