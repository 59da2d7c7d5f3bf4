#include "state/CoinManager.h"

#include "base/Singleton.h"
#include "engine/math/Mathf.h"
#include "engine/scene/World.h"

namespace beadline {

void CoinManager::Awake() {
    SingleInstance::Awake();
    if (isCopy_) return;
    // The balance is known from creation on, so screens built in the same scene read it
    // before this manager's first frame.
    Reset();
}

void CoinManager::Start() {
    Reset();
}

void CoinManager::Reset() {
    coins_ = world().prefs().GetInt(PPK_COINS, initialCoins);
}

void CoinManager::Store() {
    world().prefs().SetInt(PPK_COINS, coins_);
    CoinsUpdated.Raise(coins_);
}

void CoinManager::AddCoins(int amount) {
    coins_ = engine::Mathf::ClampToInt32(static_cast<int64_t>(coins_) + amount);
    Store();
}

void CoinManager::RemoveCoins(int amount) {
    coins_ = engine::Mathf::ClampToInt32(static_cast<int64_t>(coins_) - amount);
    Store();
}

}  // namespace beadline
