#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "state/ItemUnlock.h"

namespace beadline {

// What the members of the three collections share (levels, characters, backgrounds): a price
// in coins, a free flag and the persisted unlock state, keyed by the item's upper-case name.
// `Item` keeps its own fields under its collection's names and hands its name over through
// ItemName().
template <class Item>
class CollectionItem : public engine::Component {
  public:
    int price = 0;
    bool isFree = false;

    bool IsUnlocked() const { return ItemUnlock::IsUnlocked(world().prefs(), Name(), isFree); }
    bool Unlock(bool isDefault) {
        return ItemUnlock::Unlock(world().prefs(), Name(), price, isFree, isDefault);
    }
    // The persisted key is the name in ASCII upper case.
    void Awake() override { Name() = ItemUnlock::ToUpperAscii(Name()); }

  private:
    std::string& Name() { return static_cast<Item*>(this)->ItemName(); }
    const std::string& Name() const { return static_cast<const Item*>(this)->ItemName(); }
};

}  // namespace beadline
