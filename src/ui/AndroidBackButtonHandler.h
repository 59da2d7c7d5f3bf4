#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace beadline {

// Asks before quitting when the device's back key (Escape on desktops) is released.
class AndroidBackButtonHandler : public engine::Component {
  public:
    std::string title = "Exit Game";
    std::string message = "Are you sure you want to exit?";
    std::string yesButton = "Yes";
    std::string noButton = "No";

    void Update() override;

  private:
    void OnAlertClosed(int buttonIndex);
};

}  // namespace beadline
