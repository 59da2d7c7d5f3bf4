#pragma once

namespace beadline {

// A screen that the back key can close (or, for a run, pause), beside the ones the screen
// manager knows: the back key asks it after the screen manager's panels and before the
// collection screen.
class BackKeyTarget {
  public:
    virtual ~BackKeyTarget() = default;
    // Does what back means here now (closes what this screen has open); false when there is
    // nothing to do, so the back key goes on.
    virtual bool TakeBack() = 0;
};

}  // namespace beadline
