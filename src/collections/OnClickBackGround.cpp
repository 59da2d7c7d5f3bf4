#include "collections/OnClickBackGround.h"

#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/BackGroundManager.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline {

void OnClickBackGround::Awake() {
    OnClickCharacter::Awake();
    backgroundData = GetComponent<BackGround>();
}

void OnClickBackGround::RefreshMarkers() {
    if (!backgroundData) return;
    ShowMarkers(backgroundData->IsUnlocked(), backgroundData->price);
}

void OnClickBackGround::OnClickChange() {
    if (!backgroundData) return;
    GameManager* gm = GameManager::Instance();
    if (!backgroundData->IsUnlocked()) {
        HandlePopUp(backgroundData->price,
                    gm ? std::optional<std::string>(gm->backgroundMessage) : std::nullopt,
                    std::nullopt);
        return;
    }
    Ref<GameObject>& current = ScrollViewController::CurrentSelectBackgr;
    if (current && current.get() == gameObject) return;
    ChangeOutLine();
    if (current) {
        if (auto* previous = current->GetComponent<OnClickBackGround>())
            previous->ResetOutLine(gm ? gm->normalShadowColor : Color::black());
    }
    current = gameObject;
    SelectbackGround();
}

void OnClickBackGround::Unlock() {
    if (!backgroundData || !backgroundData->Unlock(false)) return;
    if (unlockImage) unlockImage->SetActive(false);
    if (PopUpController* popUp = PopUpController::Instance()) popUp->HidePopUp();
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->unlock, false, true, 1.0f);
    OnClickChange();
}

void OnClickBackGround::SelectbackGround() {
    BackGroundManager* bm = BackGroundManager::Instance();
    if (!backgroundData || !bm) return;
    int number = backgroundData->backGroundSequenceNumber;
    if (number != bm->CurrentBackGroundIndex()) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->playerController) gm->playerController->SetBackGround(number);
    }
    bm->SetCurrentBackGroundIndex(number);
}

void OnClickBackGround::SetFrameColor(Color color) {
    Transform* parent = transform->parent();
    if (!parent) return;
    if (auto* frame = parent->gameObject->GetComponent<Image>()) frame->color = color;
}

void OnClickBackGround::ChangeOutLine() {
    GameManager* gm = GameManager::Instance();
    SetFrameColor(gm ? gm->selectShadowColor : Color::green());
}

void OnClickBackGround::ResetOutLine(Color color) {
    SetFrameColor(color);
}

}  // namespace beadline
