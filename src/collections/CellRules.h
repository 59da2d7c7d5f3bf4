#pragma once
#include <optional>
#include <string>

#include "collections/PopUpController.h"
#include "engine/math/Color.h"
#include "engine/scene/GameObject.h"
#include "play/GameManager.h"
#include "state/CoinManager.h"
#include "state/SoundManager.h"

namespace beadline {

// What a cell of the grid selector does when tapped, bought or shown, whatever it offers
// (characters, backgrounds, levels): choose an owned item at once, offer a locked one through
// the purchase pop-up, buy it when the pop-up asks, and show the marker the balance calls for.
//
// `Kind` tells the collection apart, as static members:
//   Handler                           the cell's click handler (it keeps the Part's names)
//   Record* RecordOf(Handler&)        the item record, none until the cell is wired
//   const std::string& Prompt(const GameManager&)   the pop-up's question for this kind
//   engine::Ref<engine::GameObject>& Selection()    the highlighted cell of this kind
//   void Unhighlight(GameObject& previous, Color)   takes the highlight off the old cell
//   GameObject* LockMarker(Handler&), UnlockMarker(Handler&)
//   Manager* TheManager(), int Index(const Manager&), void SetIndex(Manager&, int)
//   int Sequence(const Record&)       the item's place in its collection
//   void Apply(int)                   puts the item into play (pool, field, background)
template <class Kind>
struct CellRules {
    using Handler = typename Kind::Handler;

    static int Balance() {
        CoinManager* coins = CoinManager::Instance();
        return coins ? coins->Coins() : 0;
    }

    // Tapped: an owned item becomes the highlighted current choice and is applied (nothing
    // changes when it already is); a locked one opens the pop-up.
    static void Click(Handler& h) {
        auto* record = Kind::RecordOf(h);
        if (!record) return;
        GameManager* gm = GameManager::Instance();
        if (!record->IsUnlocked()) {
            h.HandlePopUp(record->price,
                          gm ? std::optional<std::string>(Kind::Prompt(*gm)) : std::nullopt,
                          std::nullopt);
            return;
        }
        engine::Ref<engine::GameObject>& current = Kind::Selection();
        if (current && current.get() == h.gameObject) return;
        h.ChangeOutLine();
        if (current)
            Kind::Unhighlight(*current, gm ? gm->normalShadowColor : engine::Color::black());
        current = h.gameObject;
        Select(h);
    }

    // The pop-up's unlock button. A purchase the balance no longer covers leaves it open.
    static void Buy(Handler& h) {
        auto* record = Kind::RecordOf(h);
        if (!record || !record->Unlock(false)) return;
        if (engine::GameObject* marker = Kind::UnlockMarker(h)) marker->SetActive(false);
        if (PopUpController* popUp = PopUpController::Instance()) popUp->HidePopUp();
        if (SoundManager* sm = SoundManager::Instance())
            sm->PlaySound(sm->unlock, false, true, 1.0f);
        // Owned now: it becomes the current choice, through the handler's own tap.
        h.OnClickChange();
    }

    // Applies the item only when it is not the current one already; stores it either way.
    static void Select(Handler& h) {
        auto* record = Kind::RecordOf(h);
        auto* manager = Kind::TheManager();
        if (!record || !manager) return;
        int number = Kind::Sequence(*record);
        if (number != Kind::Index(*manager)) Kind::Apply(number);
        Kind::SetIndex(*manager, number);
    }

    // Exactly one marker for a locked item: unlock when affordable, lock otherwise; an owned
    // item keeps what it has.
    static void RefreshMarkers(Handler& h) {
        auto* record = Kind::RecordOf(h);
        if (!record || record->IsUnlocked()) return;
        bool affordable = Balance() >= record->price;
        if (engine::GameObject* unlock = Kind::UnlockMarker(h)) unlock->SetActive(affordable);
        if (engine::GameObject* lock = Kind::LockMarker(h)) lock->SetActive(!affordable);
    }
};

}  // namespace beadline
