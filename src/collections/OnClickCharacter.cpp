#include "collections/OnClickCharacter.h"

#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "play/GameManager.h"
#include "play/ObjectPooling.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline {

namespace {
constexpr Vector2 kOutlineDistance{5.0f, -5.0f};

int Balance() {
    CoinManager* coins = CoinManager::Instance();
    return coins ? coins->Coins() : 0;
}
}  // namespace

void OnClickCharacter::Awake() {
    characterData = GetComponent<Character>();
    outLine = GetComponent<Outline>();
}

void OnClickCharacter::OnEnable() {
    subscriptions_.Add(CoinManager::CoinsUpdated, this, &OnClickCharacter::OnCoinsUpdated);
    RefreshMarkers();
}

void OnClickCharacter::OnDisable() {
    subscriptions_.Clear();
}

void OnClickCharacter::OnCoinsUpdated(int /*coins*/) {
    RefreshMarkers();
}

void OnClickCharacter::RefreshMarkers() {
    if (!characterData) return;
    ShowMarkers(characterData->IsUnlocked(), characterData->price);
}

void OnClickCharacter::ShowMarkers(bool unlocked, int price) {
    if (unlocked) return;
    bool affordable = Balance() >= price;
    if (unlockImage) unlockImage->SetActive(affordable);
    if (lockImage) lockImage->SetActive(!affordable);
}

void OnClickCharacter::OnClickChange() {
    if (!characterData) return;
    GameManager* gm = GameManager::Instance();
    if (!characterData->IsUnlocked()) {
        HandlePopUp(characterData->price,
                    gm ? std::optional<std::string>(gm->characterMessage) : std::nullopt,
                    std::nullopt);
        return;
    }
    Ref<GameObject>& current = ScrollViewController::CurrentSelectChar;
    if (current && current.get() == gameObject) return;
    ChangeOutLine();
    if (current) {
        if (auto* previous = current->GetComponent<OnClickCharacter>())
            previous->ResetOutLine(gm ? gm->normalShadowColor : Color::black(), kOutlineDistance);
    }
    current = gameObject;
    SelectCharacter();
}

void OnClickCharacter::HandlePopUp(int price, std::optional<std::string> messageUnlock,
                                   std::optional<std::string> messageLock) {
    PopUpController* popUp = PopUpController::Instance();
    if (!popUp) return;
    if (Balance() < price) {
        popUp->SetMassage(messageLock ? *messageLock : "You don't have enough coin");
        popUp->SetPrice(price);
        popUp->ShowPopUp(false);
        return;
    }
    popUp->SetMassage(messageUnlock ? *messageUnlock : "You want to buy this model?");
    popUp->SetPrice(price);
    popUp->objectPopUp = gameObject;
    popUp->ShowPopUp(true);
}

void OnClickCharacter::Unlock() {
    if (!characterData || !characterData->Unlock(false)) return;
    if (unlockImage) unlockImage->SetActive(false);
    if (PopUpController* popUp = PopUpController::Instance()) popUp->HidePopUp();
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->unlock, false, true, 1.0f);
    OnClickChange();
}

void OnClickCharacter::SelectCharacter() {
    CharacterManager* cm = CharacterManager::Instance();
    if (!characterData || !cm) return;
    int number = characterData->characterSequenceNumber;
    if (number != cm->CurrentCharacterIndex()) {
        if (ObjectPooling* pool = ObjectPooling::SharedInstance()) {
            pool->DestroyPoolObject();
            pool->PoolingObject(number);
        }
    }
    cm->SetCurrentCharacterIndex(number);
}

void OnClickCharacter::ChangeOutLine() {
    if (!outLine) return;
    GameManager* gm = GameManager::Instance();
    outLine->effectColor = gm ? gm->selectShadowColor : Color::green();
    outLine->effectDistance = kOutlineDistance;
}

void OnClickCharacter::ResetOutLine(Color color, Vector2 distance) {
    if (!outLine) return;
    outLine->effectColor = color;
    outLine->effectDistance = distance;
}

}  // namespace beadline
