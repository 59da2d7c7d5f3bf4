#pragma once
#include <string>

#include "base/Singleton.h"
#include "engine/scene/World.h"

namespace beadline {

// What the managers of the three collections share: one long-lived instance (the oldest
// wins) and the current choice, an index kept in the preference store under the manager's
// own key, `Manager::CurrentKey()`. Stored as given: readers clamp it to their collection.
template <class Manager>
class CollectionManager : public SingleInstance<Manager> {
  protected:
    int StoredIndex() const { return this->world().prefs().GetInt(Manager::CurrentKey(), 0); }
    void StoreIndex(int index) {
        this->world().prefs().SetInt(Manager::CurrentKey(), index);
        this->world().prefs().Save();
    }
};

}  // namespace beadline
