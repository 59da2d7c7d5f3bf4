/*
 * Ties a character cell to the shared cell rules and keeps its markers in step with the coin
 * balance. CharacterCell tells CellRules where the record, markers, selection and stored index
 * are, and the click, refresh, buy and select methods pass the handler to those rules. An offer
 * made through the pop-up records this cell's object, so the pop-up's unlock button leads back to
 * Unlock here.
 */
#include "collections/OnClickCharacter.h"

#include "collections/CellRules.h"
#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "play/GameManager.h"
#include "play/ObjectPooling.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"

using namespace engine;

namespace beadline {

namespace {
// Shared by highlighting and unhighlighting, so between the two only the outline's colour differs.
constexpr Vector2 kOutlineDistance{5.0f, -5.0f};

// A character cell is its own record and handler; the highlight is its outline.
struct CharacterCell {
    using Handler = OnClickCharacter;
    static Character* RecordOf(Handler& h) { return h.characterData.get(); }
    static const std::string& Prompt(const GameManager& gm) { return gm.characterMessage; }
    static Ref<GameObject>& Selection() { return ScrollViewController::CurrentSelectChar; }
    static void Unhighlight(GameObject& previous, Color normal) {
        if (auto* handler = previous.GetComponent<OnClickCharacter>())
            handler->ResetOutLine(normal, kOutlineDistance);
    }
    static GameObject* LockMarker(Handler& h) { return h.lockImage.get(); }
    static GameObject* UnlockMarker(Handler& h) { return h.unlockImage.get(); }
    static CharacterManager* TheManager() { return CharacterManager::Instance(); }
    static int Index(const CharacterManager& m) { return m.CurrentCharacterIndex(); }
    static void SetIndex(CharacterManager& m, int index) { m.SetCurrentCharacterIndex(index); }
    static int Sequence(const Character& r) { return r.characterSequenceNumber; }
    // A new character's balls: the pool is emptied and refilled from its package.
    static void Apply(int index) {
        if (ObjectPooling* pool = ObjectPooling::SharedInstance()) {
            // Emptying must come first; in the other order the balls just made for the new
            // character would be removed too.
            pool->DestroyPoolObject();
            pool->PoolingObject(index);
        }
    }
};
using Rules = CellRules<CharacterCell>;
}  // namespace

// Both are looked up on the cell's own object. A missing outline leaves the reference empty, and
// the outline methods then do nothing.
void OnClickCharacter::Awake() {
    characterData = GetComponent<Character>();
    outLine = GetComponent<Outline>();
}

void OnClickCharacter::OnEnable() {
    subscriptions_.Add(CoinManager::CoinsUpdated, this, &OnClickCharacter::OnCoinsUpdated);
    // Coin events don't reach a disabled cell, so the balance may have changed meanwhile and the
    // markers are recomputed at once.
    RefreshMarkers();
}

void OnClickCharacter::OnDisable() {
    subscriptions_.Clear();
}

// The amount passed is not used. The virtual call lets background and level cells, which inherit
// this subscription, refresh by their own rules.
void OnClickCharacter::OnCoinsUpdated(int /*coins*/) {
    RefreshMarkers();
}

void OnClickCharacter::RefreshMarkers() {
    Rules::RefreshMarkers(*this);
}

void OnClickCharacter::OnClickChange() {
    Rules::Click(*this);
}

void OnClickCharacter::HandlePopUp(int price, std::optional<std::string> messageUnlock,
                                   std::optional<std::string> messageLock) {
    PopUpController* popUp = PopUpController::Instance();
    if (!popUp) return;
    // The comparison is strict, so an exact balance is enough: at a price of 100, 99 coins give
    // the refusal and 100 give the offer.
    if (Rules::Balance() < price) {
        popUp->SetMassage(messageLock ? *messageLock : "You don't have enough coin");
        popUp->SetPrice(price);
        popUp->ShowPopUp(false);
        return;
    }
    popUp->SetMassage(messageUnlock ? *messageUnlock : "You want to buy this model?");
    popUp->SetPrice(price);
    // Must be set before the unlock button can be pressed, as the pop-up buys for this object. The
    // refusal above leaves it unchanged and shows the blocked button in place of the unlock one.
    popUp->objectPopUp = gameObject;
    popUp->ShowPopUp(true);
}

void OnClickCharacter::Unlock() {
    Rules::Buy(*this);
}

void OnClickCharacter::SelectCharacter() {
    Rules::Select(*this);
}

void OnClickCharacter::ChangeOutLine() {
    if (!outLine) return;
    GameManager* gm = GameManager::Instance();
    outLine->effectColor = gm ? gm->selectShadowColor : Color::green();
    outLine->effectDistance = kOutlineDistance;
}

// The distance comes from the caller, while ChangeOutLine uses the fixed one.
void OnClickCharacter::ResetOutLine(Color color, Vector2 distance) {
    if (!outLine) return;
    outLine->effectColor = color;
    outLine->effectDistance = distance;
}

}  // namespace beadline
