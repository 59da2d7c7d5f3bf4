#pragma once
#include <functional>

#include "services/ServiceTypes.h"

namespace beadline::services {

// Native message boxes on the desktop (SDL). They block the main thread until answered, as
// native dialogs do. Without a display (headless runs, tests) a dialog is one log line and
// takes its default answer.
class NativeDialogs {
  public:
    using Presenter = std::function<int(const AlertRequest&)>;

    // A presenter replaces the message box and the headless line (tests answer with it).
    explicit NativeDialogs(Presenter presenter = {}) : presenter_(std::move(presenter)) {}

    // Returns the index of the button pressed; `defaultIndex` without a display, when the box
    // cannot be shown or the answer is not one of the buttons.
    int Show(const AlertRequest& request, int defaultIndex) const;

    // A display the player can see: SDL's video is up on a real driver.
    static bool HasDisplay();

  private:
    Presenter presenter_;
};

}  // namespace beadline::services
