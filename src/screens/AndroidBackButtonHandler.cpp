/*
 * Routes a back press through an ordered chain of checks in GoBack, where the first one that
 * applies ends the press. A press that passes them all may reach AskToQuit, which shows quitUI or
 * else the platform alert, and the alert's answer returns through OnAlertClosed.
 */
#include "screens/AndroidBackButtonHandler.h"

#include "collections/PopUpController.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "screens/BackKeyTarget.h"
#include "screens/UIManager.h"
#include "services/ServicesSystem.h"

namespace beadline {

void AndroidBackButtonHandler::Update() {
    engine::Input* input = world().GetSystem<engine::Input>();
    if (input && input->backPressed()) GoBack();
}

bool AndroidBackButtonHandler::asking() const {
    // The box's state is read from the object itself, while the alert has no object here and needs
    // a flag.
    return alertOpen_ || (quitUI && quitUI->activeInHierarchy());
}

void AndroidBackButtonHandler::GoBack() {
    // Back on the question itself means no.
    if (quitUI && quitUI->activeInHierarchy()) {
        CancelQuit();
        return;
    }
    // The alert is answered by its own buttons, so presses are swallowed until OnAlertClosed runs.
    if (alertOpen_) return;
    if (services::MobileServices* ms = services::ServicesSystem::Find(world())) {
        if (ms->adView().showing != services::AdKind::None) {
            ms->CloseAd();
            return;
        }
        if (ms->gameServicesScreen().showing != services::GameServicesScreenKind::None) {
            ms->CloseGameServicesScreen();
            return;
        }
    }
    if (PopUpController* popUp = PopUpController::Instance();
        popUp && popUp->gameObject->activeInHierarchy()) {
        popUp->HidePopUp();
        return;
    }
    UIManager* ui = world().FindObjectOfType<UIManager>();
    if (ui && ui->CloseTopPanel()) return;
    for (BackKeyTarget* target : world().FindObjectsOfType<BackKeyTarget>())
        if (target->TakeBack()) return;
    if (ui && ui->CloseSelectionScreen()) return;
    // On the game-over screen there is nothing to go back to (a run has been paused above).
    if (!ui || ui->OnStartScreen()) AskToQuit();
}

void AndroidBackButtonHandler::AskToQuit() {
    if (quitUI) {
        quitUI->SetActive(true);
        return;
    }
    services::MobileServices* ms = services::ServicesSystem::Find(world());
    if (!ms) return;
    // Set before the call, so that a callback fired from inside it still ends with the flag false;
    // set afterwards, it would block the back key from then on.
    alertOpen_ = true;
    ms->ShowTwoButtonAlert(
        title, message, yesButton, noButton,
        services::Callback<int>(this, [this](int index) { OnAlertClosed(index); }));
}

void AndroidBackButtonHandler::Quit() {
    world().app().Quit();
}

void AndroidBackButtonHandler::CancelQuit() {
    if (quitUI) quitUI->SetActive(false);
}

void AndroidBackButtonHandler::OnAlertClosed(int buttonIndex) {
    alertOpen_ = false;
    // Index 0 is the yes answer; any other value leaves the game running.
    if (buttonIndex == 0) Quit();
}

}  // namespace beadline
