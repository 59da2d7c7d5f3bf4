#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace beadline {

// The pop-ups that may follow the end of a run, one at a time: the game-over screen comes
// first, then at most one of the interstitial, the rating request and the share screen, the
// first of those three that was offered for the run. Each offer opens no sooner than its own
// delay allows and never while the game-over screen it follows is still to come; the offers
// it wins over are dropped (the rating policy and the ad policy ask again after a later run).
//
// Lives in the world, so it outlasts the scene loads of restarts; every offer names the
// component it belongs to and is dropped with it.
class PopUpQueue : public engine::WorldSystem {
  public:
    // In order of preference.
    enum class Kind { Interstitial = 0, Rating = 1, Share = 2 };

    // The world's queue, made on first use.
    static PopUpQueue& Of(engine::World& world);

    explicit PopUpQueue(engine::World& world) : world_(world) {}

    // A run has ended. The first call of a frame begins the run's round: offers of an earlier
    // round that never opened are dropped, and one pop-up may open again.
    void RunEnded();
    // The game-over screen will be shown: nothing opens until `GameOverScreenShown`, or until
    // the holder is gone (a restart that reloaded the scene first).
    void HoldForGameOverScreen(engine::Component* holder);
    void GameOverScreenShown();
    // Offers a pop-up for this round, to open `delay` seconds of game time from now at the
    // soonest. `open` runs at most once; never after `owner` is gone. False when the round's
    // pop-up has already opened, so this one never will.
    bool Offer(Kind kind, double delay, engine::Component* owner, std::function<void()> open);

    bool pending(Kind kind) const;
    // Whether this round's pop-up has opened.
    bool opened() const { return opened_; }

    void EndFrame(engine::World& world) override;

  private:
    struct Entry {
        Kind kind;
        double due;
        engine::Ref<engine::Component> owner;
        std::function<void()> open;
    };
    void TryOpen();

    engine::World& world_;
    std::vector<Entry> offers_;
    uint64_t roundFrame_ = UINT64_MAX;
    bool opened_ = false;
    bool held_ = false;
    engine::Ref<engine::Component> holder_;
};

}  // namespace beadline
