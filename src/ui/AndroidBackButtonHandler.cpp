/*
 * Polls input on each update and leaves the decision to quit to the alert's callback.
 */
#include "ui/AndroidBackButtonHandler.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "services/ServicesSystem.h"

namespace beadline {

void AndroidBackButtonHandler::Update() {
    engine::Input* input = world().GetSystem<engine::Input>();
    if (!input || !input->backPressed()) return;
    services::MobileServices* ms = services::ServicesSystem::Find(world());
    if (!ms) return;
    // Every release opens a further alert, even while one is shown.
    ms->ShowTwoButtonAlert(
        title, message, yesButton, noButton,
        services::Callback<int>(this, [this](int index) { OnAlertClosed(index); }));
}

void AndroidBackButtonHandler::OnAlertClosed(int buttonIndex) {
    // Index 0 is taken as yesButton, the first label passed to the alert; any other index keeps
    // the game running.
    if (buttonIndex == 0) world().app().Quit();
}

}  // namespace beadline
