/*
 * Builds the cells of the collection grid out of engine components. Two functions dress an
 * existing character or background template in place and return early when its click handler is
 * already there, so repeated calls add nothing; the third makes a new level cell template on every
 * call. The cells share a pattern: an image, a button with a click sound, a click handler holding
 * lock and unlock markers that start hidden, and a name label. In the dressed templates the
 * markers take their price from the record component, so that record has to be filled before they
 * are made.
 */
#include "game/screens/CollectionCells.h"

#include <string>

#include "collections/OnClickBackGround.h"
#include "collections/OnClickCharacter.h"
#include "collections/OnClickLevel.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/look/BuiltinArt.h"
#include "game/screens/LevelPriceLabels.h"
#include "game/screens/ScreenParts.h"
#include "state/BackGround.h"
#include "state/Character.h"

using namespace engine;

namespace beadline::screens {

void DressCharacterCell(World& w, GameObject* t, const CharacterDef* def, int index) {
    // OnClickCharacter, added further down, doubles as the sign that this cell is done. A second
    // pass would otherwise stack another set of balls, markers and labels on it.
    if (!t || t->GetComponent<OnClickCharacter>()) return;
    RectTransform* rt = t->GetComponent<RectTransform>();
    if (!rt) rt = t->AddComponent<RectTransform>();
    t->SetLayer(Layers::UI);
    // A picture of the cell's own size (the grid keeps character cells at one size) drawn
    // whole, so that the outline behind it, the highlight, follows the rounded shape.
    Image* face = t->AddComponent<Image>();
    face->sprite = Sprite::Create(BuiltinArt::RoundedRect(250, 260, 30.0f));
    face->color = pal::Raised;
    Outline* outline = t->AddComponent<Outline>();
    outline->effectColor = Color(0, 0, 0, 0.35f);
    outline->effectDistance = {5, -5};
    t->AddComponent<Button>()->pressedColor = Color(0.85f, 0.85f, 0.9f, 1);
    t->AddComponent<kit::ClickSound>();
    // A record already on the template wins over the definition and keeps its own number. A new
    // one without a definition gets just the index and keeps its default name and price.
    Character* record = t->GetComponent<Character>();
    if (!record) {
        record = t->AddComponent<Character>();
        if (def) {
            record->characterName = def->name;
            record->price = def->price;
            record->isFree = def->isFree;
        }
        record->characterSequenceNumber = index;
    }
    // Three balls in a small triangle: children 0 to 2.
    const Vector2 spots[3] = {{-46, 30}, {46, 30}, {0, -44}};
    // CellDresser's PaintBalls fetches these by child index, so they have to come before the
    // markers and the label. The spots are shifted up by 4: the bottom ball ends at y = -40, the
    // upper two at 34.
    for (const Vector2& s : spots) {
        GameObject* ball = Node(w, "Ball", t->transform);
        RT(ball)->Place({0.5f, 0.5f}, {88, 88}, {s.x, s.y + 4});
        ball->AddComponent<Image>()->raycastTarget = false;
    }
    int price = record->price;
    auto* handler = t->AddComponent<OnClickCharacter>();
    handler->lockImage = Marker(w, t->transform, "Lock", false, price)->gameObject;
    handler->unlockImage = Marker(w, t->transform, "Unlock", true, price, true)->gameObject;
    // Hidden until the cell's rules show one (the grid's layout, or the cell being shown).
    handler->lockImage->SetActive(false);
    handler->unlockImage->SetActive(false);
    // Here the definition comes first, unlike the price, which is the record's.
    std::string name = def ? def->name : record->characterName;
    Text* label = kit::Label(w, t->transform, "Name", name, type::Tiny, pal::Muted);
    RT(label->gameObject)->Place({0.5f, 0.0f}, {240, 40}, {0, 8});
}

void DressBackgroundFrame(World& w, GameObject* frame, const BackgroundDef* def, int index) {
    // The frame is the rim and its first child the picture; without that child there is nothing to
    // dress.
    if (!frame || frame->transform->childCount() == 0) return;
    GameObject* picture = frame->transform->GetChild(0)->gameObject;
    // The handler sits on the picture, so the check for an earlier pass looks there and not on the
    // frame.
    if (picture->GetComponent<OnClickBackGround>()) return;
    frame->SetLayer(Layers::UI);
    picture->SetLayer(Layers::UI);
    if (!frame->GetComponent<RectTransform>()) frame->AddComponent<RectTransform>();
    Image* rim = frame->GetComponent<Image>();
    if (!rim) rim = frame->AddComponent<Image>();
    rim->sprite = kit::RoundedSprite(30);
    rim->type = Image::Type::Sliced;
    rim->color = Color(0, 0, 0, 0.35f);
    RectTransform* prt = picture->GetComponent<RectTransform>();
    if (!prt) prt = picture->AddComponent<RectTransform>();
    // The inset of 10 on each side leaves the frame's own image visible as a border.
    prt->Stretch(10, 10, 10, 10);
    // An image the template already has is kept, along with its sprite.
    if (!picture->GetComponent<Image>()) picture->AddComponent<Image>();
    picture->AddComponent<Button>()->pressedColor = Color(0.85f, 0.85f, 0.9f, 1);
    picture->AddComponent<kit::ClickSound>();
    BackGround* record = picture->GetComponent<BackGround>();
    if (!record) {
        record = picture->AddComponent<BackGround>();
        if (def) {
            record->backGroundName = def->name;
            record->price = def->price;
            record->isFree = def->isFree;
        }
        record->backGroundSequenceNumber = index;
    }
    auto* handler = picture->AddComponent<OnClickBackGround>();
    handler->lockImage =
        Marker(w, picture->transform, "Lock", false, record->price, false, false)->gameObject;
    handler->unlockImage = Marker(w, picture->transform, "Unlock", true, record->price)->gameObject;
    handler->lockImage->SetActive(false);
    handler->unlockImage->SetActive(false);
    Text* label = kit::Label(w, picture->transform, "Name",
                             def ? def->name : record->backGroundName, type::Tiny, pal::Ink);
    RT(label->gameObject)->Place({0.5f, 1.0f}, {200, 44}, {0, -6});
    kit::Shade(label, 0.6f);
}

GameObject* LevelCellTemplate(World& w) {
    GameObject* root = w.CreateTemplate("Level Cell");
    root->AddComponent<RectTransform>();
    root->SetLayer(Layers::UI);
    Image* rim = root->AddComponent<Image>();
    rim->sprite = kit::RoundedSprite(30);
    rim->type = Image::Type::Sliced;
    rim->color = Color(0, 0, 0, 0.35f);
    GameObject* picture = Node(w, "Picture", root->transform);
    RT(picture)->Stretch(10, 10, 10, 10);
    picture->AddComponent<Image>();
    picture->AddComponent<Button>()->pressedColor = Color(0.85f, 0.85f, 0.9f, 1);
    picture->AddComponent<kit::ClickSound>();
    auto* handler = picture->AddComponent<OnClickLevel>();
    // No level is known at this point, so the price is 0 and the name below is empty; copies start
    // out with these values.
    handler->lockImage = Marker(w, picture->transform, "Lock", false, 0, false, false)->gameObject;
    handler->unlockImage = Marker(w, picture->transform, "Unlock", true, 0)->gameObject;
    handler->lockImage->SetActive(false);
    handler->unlockImage->SetActive(false);
    // The level's name along the top, as the other collections' cells have theirs.
    Text* label = kit::Label(w, picture->transform, "Name", "", type::Tiny, pal::Ink);
    RT(label->gameObject)->Place({0.5f, 1.0f}, {200, 44}, {0, -6});
    kit::Shade(label, 0.6f);
    picture->AddComponent<LevelPriceLabels>();
    return root;
}

}  // namespace beadline::screens
