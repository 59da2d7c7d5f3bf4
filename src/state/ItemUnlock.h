#pragma once
#include <cstddef>
#include <string>

namespace engine {
class PrefsStore;
}

namespace beadline {

// The unlock rule shared by levels, backgrounds and characters. The item's upper-case name is
// its key in the preference store; 1 means unlocked.
struct ItemUnlock {
    static bool IsUnlocked(const engine::PrefsStore& prefs, const std::string& name, bool isFree);
    // Unlocks for free when isDefault, otherwise spends `price` coins through the coin manager.
    // Returns whether the item is unlocked afterwards.
    static bool Unlock(engine::PrefsStore& prefs, const std::string& name, int price, bool isFree,
                       bool isDefault);
    // ASCII upper case: the persisted key must not depend on the locale.
    static std::string ToUpperAscii(const std::string& s);
    // A stored current index clamped into a collection of `count` items (0 for an empty one).
    // The stored value itself is left as it is.
    static int ClampIndex(int index, size_t count);
};

}  // namespace beadline
