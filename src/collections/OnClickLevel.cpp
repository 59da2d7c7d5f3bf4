#include "collections/OnClickLevel.h"

#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/scene/Transform.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/CoinManager.h"
#include "state/LevelManager.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline {

namespace {
GameObject* ChildObject(Transform* t, int index) {
    Transform* c = t && t->childCount() > index ? t->GetChild(index) : nullptr;
    return c ? c->gameObject : nullptr;
}
}  // namespace

void OnClickLevel::RefreshMarkers() {
    if (!levelData || levelData->IsUnlocked()) return;
    CoinManager* coins = CoinManager::Instance();
    bool affordable = (coins ? coins->Coins() : 0) >= levelData->price;
    if (GameObject* unlock = ChildObject(transform, 1)) unlock->SetActive(affordable);
    if (GameObject* lock = ChildObject(transform, 0)) lock->SetActive(!affordable);
}

void OnClickLevel::OnClickChange() {
    if (!levelData) return;
    GameManager* gm = GameManager::Instance();
    if (!levelData->IsUnlocked()) {
        HandlePopUp(levelData->price,
                    gm ? std::optional<std::string>(gm->levelMessage) : std::nullopt, std::nullopt);
        return;
    }
    Ref<GameObject>& current = ScrollViewController::CurrentSelectLevel;
    if (current && current.get() == gameObject) return;
    ChangeOutLine();
    if (current) {
        if (auto* previous = current->GetComponent<OnClickLevel>())
            previous->ResetOutLine(gm ? gm->normalShadowColor : Color::black());
    }
    current = gameObject;
    SelectLevel();
}

void OnClickLevel::Unlock() {
    if (!levelData || !levelData->Unlock(false)) return;
    if (GameObject* unlock = ChildObject(transform, 1)) unlock->SetActive(false);
    if (PopUpController* popUp = PopUpController::Instance()) popUp->HidePopUp();
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->unlock, false, true, 1.0f);
    OnClickChange();
}

void OnClickLevel::SelectLevel() {
    LevelManager* lm = LevelManager::Instance();
    if (!levelData || !lm) return;
    int number = levelData->levelSequenceNumber;
    if (number != lm->CurrentLevelIndex()) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->playerController) gm->playerController->instantiateNewLevel(number);
    }
    lm->SetCurrentLevelIndex(number);
}

void OnClickLevel::ChangeOutLine() {
    OnClickBackGround::ChangeOutLine();
}

void OnClickLevel::ResetOutLine(Color color) {
    OnClickBackGround::ResetOutLine(color);
}

}  // namespace beadline
