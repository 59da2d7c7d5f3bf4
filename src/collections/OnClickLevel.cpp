/*
 * Connects level cells to the shared cell rules through LevelCell, reusing the background cell's
 * frame colouring for the highlight. The record is not looked up on the cell: the grid layout
 * hands it over in levelData, and the rules read it from there. Applying a choice asks the player
 * controller to build the level of that index.
 */
#include "collections/OnClickLevel.h"

#include "collections/CellRules.h"
#include "collections/ScrollViewController.h"
#include "engine/scene/Transform.h"
#include "play/GameManager.h"
#include "play/PlayerController.h"
#include "state/LevelManager.h"

using namespace engine;

namespace beadline {

namespace {
// Gives null for a null transform or too few children, so callers can pass on whatever they hold;
// the index must not be negative.
GameObject* ChildObject(Transform* t, int index) {
    Transform* c = t && t->childCount() > index ? t->GetChild(index) : nullptr;
    return c ? c->gameObject : nullptr;
}

// A level cell's record is the level template's own, given at layout; its markers are the
// picture's first two children.
struct LevelCell {
    using Handler = OnClickLevel;
    static Level* RecordOf(Handler& h) { return h.levelData.get(); }
    static const std::string& Prompt(const GameManager& gm) { return gm.levelMessage; }
    static Ref<GameObject>& Selection() { return ScrollViewController::CurrentSelectLevel; }
    static void Unhighlight(GameObject& previous, Color normal) {
        if (auto* handler = previous.GetComponent<OnClickLevel>()) handler->ResetOutLine(normal);
    }
    // Found by position at each call and not through the inherited lockImage and unlockImage, so
    // the picture's first child must stay the lock marker and its second the unlock marker.
    static GameObject* LockMarker(Handler& h) { return ChildObject(h.transform, 0); }
    static GameObject* UnlockMarker(Handler& h) { return ChildObject(h.transform, 1); }
    static LevelManager* TheManager() { return LevelManager::Instance(); }
    static int Index(const LevelManager& m) { return m.CurrentLevelIndex(); }
    static void SetIndex(LevelManager& m, int index) { m.SetCurrentLevelIndex(index); }
    static int Sequence(const Level& r) { return r.levelSequenceNumber; }
    static void Apply(int index) {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->playerController) gm->playerController->instantiateNewLevel(index);
    }
};
using Rules = CellRules<LevelCell>;
}  // namespace

// Overrides the background version so that refreshes started by the base read levelData.
void OnClickLevel::RefreshMarkers() {
    Rules::RefreshMarkers(*this);
}

void OnClickLevel::OnClickChange() {
    Rules::Click(*this);
}

void OnClickLevel::Unlock() {
    Rules::Buy(*this);
}

void OnClickLevel::SelectLevel() {
    Rules::Select(*this);
}

// The qualifier is needed: without it the method would call itself without end.
void OnClickLevel::ChangeOutLine() {
    OnClickBackGround::ChangeOutLine();
}

void OnClickLevel::ResetOutLine(Color color) {
    OnClickBackGround::ResetOutLine(color);
}

}  // namespace beadline
