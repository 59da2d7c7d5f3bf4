/*
 * Connects background cells to the shared click, buy and select rules. BackGroundCell tells
 * CellRules where the record, markers, highlighted cell and stored index are found, and the
 * handler's methods pass themselves to those rules. The highlight is painted on the parent's
 * image, so a handler object without a parent simply has none.
 */
#include "collections/OnClickBackGround.h"

#include "collections/CellRules.h"
#include "collections/ScrollViewController.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/BackGroundManager.h"

using namespace engine;

namespace beadline {

namespace {
// A background cell's handler sits on the picture inside the frame; the highlight is the
// frame's colour.
struct BackGroundCell {
    using Handler = OnClickBackGround;
    static BackGround* RecordOf(Handler& h) { return h.backgroundData.get(); }
    static const std::string& Prompt(const GameManager& gm) { return gm.backgroundMessage; }
    // One static reference serves all background cells, which is how a newly chosen cell can find
    // the one to unhighlight.
    static Ref<GameObject>& Selection() { return ScrollViewController::CurrentSelectBackgr; }
    static void Unhighlight(GameObject& previous, Color normal) {
        if (auto* handler = previous.GetComponent<OnClickBackGround>())
            handler->ResetOutLine(normal);
    }
    static GameObject* LockMarker(Handler& h) { return h.lockImage.get(); }
    static GameObject* UnlockMarker(Handler& h) { return h.unlockImage.get(); }
    static BackGroundManager* TheManager() { return BackGroundManager::Instance(); }
    static int Index(const BackGroundManager& m) { return m.CurrentBackGroundIndex(); }
    static void SetIndex(BackGroundManager& m, int index) { m.SetCurrentBackGroundIndex(index); }
    static int Sequence(const BackGround& r) { return r.backGroundSequenceNumber; }
    static void Apply(int index) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->playerController) gm->playerController->SetBackGround(index);
    }
};
using Rules = CellRules<BackGroundCell>;
}  // namespace

// The base Awake looks up the character record and outline on this object; the background record
// is added here, and RecordOf returns null if the object has none.
void OnClickBackGround::Awake() {
    OnClickCharacter::Awake();
    backgroundData = GetComponent<BackGround>();
}

// Reached by the virtual call in the base's OnEnable and coin handler, so a background cell
// refreshes by its own rules and not the character ones.
void OnClickBackGround::RefreshMarkers() {
    Rules::RefreshMarkers(*this);
}

// Hides the base method and doesn't override it: a call through an OnClickCharacter pointer would
// run the character rules.
void OnClickBackGround::OnClickChange() {
    Rules::Click(*this);
}

void OnClickBackGround::Unlock() {
    Rules::Buy(*this);
}

void OnClickBackGround::SelectbackGround() {
    Rules::Select(*this);
}

void OnClickBackGround::SetFrameColor(Color color) {
    Transform* parent = transform->parent();
    if (!parent) return;
    if (auto* frame = parent->gameObject->GetComponent<Image>()) frame->color = color;
}

// Green stands in when there is no GameManager to give the selection colour.
void OnClickBackGround::ChangeOutLine() {
    GameManager* gm = GameManager::Instance();
    SetFrameColor(gm ? gm->selectShadowColor : Color::green());
}

void OnClickBackGround::ResetOutLine(Color color) {
    SetFrameColor(color);
}

}  // namespace beadline
