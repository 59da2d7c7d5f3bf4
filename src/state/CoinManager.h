#pragma once
#include <string>

#include "engine/event/Event.h"
#include "engine/scene/Component.h"

namespace beadline {

// The coin balance, stored after every change. Long-lived (oldest instance wins).
class CoinManager : public engine::Component {
  public:
    static inline const std::string PPK_COINS = "TARVO_COINS";
    static inline engine::Event<int> CoinsUpdated;

    static CoinManager* Instance() { return instance_.get(); }

    int initialCoins = 0;

    int Coins() const { return coins_; }
    void Reset();
    // Both saturate at the 32-bit limits instead of wrapping.
    void AddCoins(int amount);
    void RemoveCoins(int amount);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void Store();
    static inline engine::Ref<CoinManager> instance_;
    int coins_ = 0;
};

}  // namespace beadline
