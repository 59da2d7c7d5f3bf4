#pragma once

namespace beadline {

// A screen that the back key can close, beside the ones the screen manager knows: the back
// key asks it after the screen manager's panels and before the collection screen.
class BackKeyTarget {
  public:
    virtual ~BackKeyTarget() = default;
    // Closes what this screen has open; false when nothing was open, so the back key goes on.
    virtual bool CloseOnBack() = 0;
};

}  // namespace beadline
