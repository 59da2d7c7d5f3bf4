#include "state/ItemUnlock.h"

#include "engine/prefs/PrefsStore.h"
#include "state/CoinManager.h"

namespace beadline {

bool ItemUnlock::IsUnlocked(const engine::PrefsStore& prefs, const std::string& name, bool isFree) {
    return isFree || prefs.GetInt(name, 0) == 1;
}

bool ItemUnlock::Unlock(engine::PrefsStore& prefs, const std::string& name, int price, bool isFree,
                        bool isDefault) {
    if (IsUnlocked(prefs, name, isFree)) return true;
    if (isDefault) {
        prefs.SetInt(name, 1);
        prefs.Save();
        return true;
    }
    CoinManager* coins = CoinManager::Instance();
    if (!coins || coins->Coins() < price) return false;
    // The unlock is stored before the coins are taken, so a crash in between never loses a
    // purchase the player paid for.
    prefs.SetInt(name, 1);
    prefs.Save();
    coins->RemoveCoins(price);
    return true;
}

std::string ItemUnlock::ToUpperAscii(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int ItemUnlock::ClampIndex(int index, size_t count) {
    if (count == 0 || index < 0) return 0;
    if (static_cast<size_t>(index) >= count) return static_cast<int>(count - 1);
    return index;
}

}  // namespace beadline
