#pragma once

namespace beadline {

// What the purchase pop-up asks of the cell it was opened for: buy the item. Each cell kind
// answers itself, so a call through this interface reaches the most derived handler.
class UnlockAction {
  public:
    virtual ~UnlockAction() = default;
    virtual void Unlock() = 0;
};

}  // namespace beadline
