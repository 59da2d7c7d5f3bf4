#pragma once
#include <string>

#include "base/Singleton.h"
#include "engine/event/Event.h"
#include "engine/scene/Component.h"

namespace beadline {

// The coin balance, stored after every change. Long-lived (oldest instance wins).
class CoinManager : public SingleInstance<CoinManager> {
  public:
    static inline const std::string PPK_COINS = "TARVO_COINS";
    static inline engine::Event<int> CoinsUpdated;

    int initialCoins = 0;

    int Coins() const { return coins_; }
    void Reset();
    // Both saturate at the 32-bit limits instead of wrapping.
    void AddCoins(int amount);
    void RemoveCoins(int amount);

    void Awake() override;
    void Start() override;

  private:
    void Store();
    int coins_ = 0;
};

}  // namespace beadline
