#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace beadline {

// The device's back key (Escape on desktops) goes back: it closes what is on top (the quit
// box, an ad, the game services' screen, the purchase pop-up, the reward, share and settings
// panels, a carousel, then the collection screen), one thing a press, and only on the start
// screen asks whether to quit. The question is the game's own box when the layout has one,
// otherwise the platform's alert; it is never asked twice at once.
class AndroidBackButtonHandler : public engine::Component {
  public:
    std::string title = "Exit Game";
    std::string message = "Are you sure you want to exit?";
    std::string yesButton = "Yes";
    std::string noButton = "No";
    // The game's own quit box; its buttons call Quit and CancelQuit.
    engine::Ref<engine::GameObject> quitUI;

    // One press of the back key.
    void GoBack();
    void Quit();
    void CancelQuit();
    bool asking() const;

    void Update() override;

  private:
    void AskToQuit();
    void OnAlertClosed(int buttonIndex);

    bool alertOpen_ = false;
};

}  // namespace beadline
