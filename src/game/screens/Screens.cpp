#include "game/screens/Screens.h"

#include <algorithm>
#include <string>
#include <vector>

#include "collections/BackGroundScroller.h"
#include "collections/CharacterScroller.h"
#include "collections/LevelScroller.h"
#include "collections/OnClickLevel.h"
#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/look/BuiltinArt.h"
#include "game/look/LevelPreview.h"
#include "game/look/UiKit.h"
#include "play/ObjectPooling.h"
#include "screens/UIManager.h"
#include "services/ServicesSystem.h"
#include "state/BackGround.h"
#include "state/BackGroundManager.h"
#include "state/Character.h"
#include "state/CharacterManager.h"
#include "state/Level.h"
#include "state/LevelManager.h"
#if __has_include("game/screens/RewardScreens.h")
#include "game/screens/RewardScreens.h"
#define BEADLINE_HAS_REWARD_SCREEN 1
#endif
#if __has_include("game/screens/ShareScreen.h")
#include "game/screens/ShareScreen.h"
#include "screens/ShareUIController.h"
#define BEADLINE_HAS_SHARE_SCREEN 1
#endif

using namespace engine;

namespace beadline {

namespace {

using kit::Icon;
namespace pal = kit::pal;
namespace type = kit::type;

using Op = void (UIManager::*)();

GameObject* Node(World& w, const std::string& name, Transform* parent) {
    return kit::Node(w, name, parent);
}
RectTransform* RT(GameObject* go) {
    return kit::RT(go);
}

Button* Bind(Button* b, UIManager* ui, Op op) {
    if (b && ui && op) b->onClick.Subscribe(ui, op);
    return b;
}

Button* PillButton(World& w, Transform* parent, const std::string& name, const std::string& text,
                   Color fill, Icon icon, Vector2 size, float textSize = type::Button) {
    kit::ButtonLook look;
    look.text = text;
    look.fill = fill;
    look.size = size;
    look.hasIcon = true;
    look.icon = icon;
    look.textSize = textSize;
    return kit::MakeButton(w, parent, name, look);
}

Button* RoundButton(World& w, Transform* parent, const std::string& name, Color fill, Icon icon,
                    float size = 150.0f) {
    kit::ButtonLook look;
    look.fill = fill;
    look.size = {size, size + kit::kLip * 0.5f};
    look.hasIcon = true;
    look.icon = icon;
    look.circle = true;
    return kit::MakeButton(w, parent, name, look);
}

// A soft fade from the backdrop colour to clear, so labels read over the play field.
void Vignette(World& w, Transform* parent, bool top, float height) {
    GameObject* go = Node(w, top ? "Top Shade" : "Bottom Shade", parent);
    RT(go)->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
    RT(go)->pivot = {0.5f, top ? 1.0f : 0.0f};
    RT(go)->sizeDelta = {0, height};
    auto* img = go->AddComponent<Image>();
    Color solid = pal::Night.WithAlpha(0.82f), clear = pal::Night.WithAlpha(0.0f);
    img->sprite = top ? kit::GradientSprite(solid, clear) : kit::GradientSprite(clear, solid);
    img->raycastTarget = false;
}

// A centred panel on a scrim that swallows taps; returns the panel.
GameObject* Modal(World& w, GameObject* root, const std::string& title, Vector2 size,
                  Color accent) {
    RT(root)->Stretch();
    kit::Scrim(w, root->transform);
    GameObject* panel = Node(w, "Panel", root->transform);
    RT(panel)->sizeDelta = size;
    Image* back = panel->AddComponent<Image>();
    back->sprite = kit::RoundedSprite(kit::kRadius + 8);
    back->type = Image::Type::Sliced;
    back->color = pal::Deep;
    Outline* o = panel->AddComponent<Outline>();
    o->effectColor = Color(0, 0, 0, 0.35f);
    o->effectDistance = {0, -10};
    // A coloured cap carries the title.
    GameObject* cap = Node(w, "Cap", panel->transform);
    RT(cap)->SetAnchors({0, 1}, {1, 1});
    RT(cap)->pivot = {0.5f, 1.0f};
    RT(cap)->sizeDelta = {0, 150};
    Image* ci = cap->AddComponent<Image>();
    ci->sprite = back->sprite;
    ci->type = Image::Type::Sliced;
    ci->color = accent;
    ci->raycastTarget = false;
    GameObject* capEdge = Node(w, "Cap Edge", cap->transform);
    RT(capEdge)->SetAnchors({0, 0}, {1, 0});
    RT(capEdge)->pivot = {0.5f, 0.0f};
    RT(capEdge)->sizeDelta = {0, 60};
    Image* ce = capEdge->AddComponent<Image>();
    ce->color = accent;
    ce->raycastTarget = false;
    Text* t = kit::Label(w, cap->transform, "Title", title, type::Heading);
    kit::Shade(t, 0.35f);
    kit::AddPop(panel, 1.08f);
    return panel;
}

// --- collection cells ---

Image* Marker(World& w, Transform* parent, const std::string& name, bool affordable, int price,
              bool corner = false) {
    GameObject* go = Node(w, name, parent);
    if (affordable) {
        // A gold price tag, along the bottom edge or in the top corner: "you can buy this".
        if (corner) {
            RT(go)->Place({0, 1}, {136, 50}, {8, -8});
            RT(go)->pivot = {0, 1};
        } else {
            RT(go)->SetAnchors({0, 0}, {1, 0});
            RT(go)->pivot = {0.5f, 0.0f};
            RT(go)->sizeDelta = {-20, 58};
            RT(go)->anchoredPosition = {0, 10};
        }
        Image* tag = go->AddComponent<Image>();
        tag->sprite = kit::RoundedSprite(25);
        tag->type = Image::Type::Sliced;
        tag->color = pal::Gold;
        tag->raycastTarget = false;
        GameObject* coin = Node(w, "Coin", go->transform);
        RT(coin)->Place({0, 0.5f}, {42, 42}, {6, 0});
        RT(coin)->pivot = {0, 0.5f};
        Image* ci = coin->AddComponent<Image>();
        ci->sprite = kit::CoinSprite();
        ci->raycastTarget = false;
        Text* p =
            kit::Label(w, go->transform, "Price", std::to_string(price), type::Tiny, pal::Night);
        RT(p->gameObject)->Stretch(40, 0, 4, 0);
        return tag;
    }
    // A dark veil with a lock and the price: "not yet".
    RT(go)->Stretch();
    Image* veil = go->AddComponent<Image>();
    veil->sprite = kit::RoundedSprite(26);
    veil->type = Image::Type::Sliced;
    veil->color = Color(0.02f, 0.03f, 0.1f, 0.66f);
    veil->raycastTarget = false;
    Image* lock = kit::IconImage(w, go->transform, Icon::Lock, pal::Ink.WithAlpha(0.92f), 76);
    RT(lock->gameObject)->anchoredPosition = {0, 26};
    Text* p = kit::Label(w, go->transform, "Price", std::to_string(price), type::Small, pal::Gold);
    RT(p->gameObject)->Place({0.5f, 0.5f}, {200, 50}, {0, -36});
    kit::Shade(p, 0.5f);
    return veil;
}

// Keeps the price on a level cell's markers: the cell is copied from one template, and the
// grid hands each copy its level only after copying.
class LevelPriceLabels : public Component {
  public:
    void OnEnable() override {
        auto* handler = GetComponent<OnClickLevel>();
        if (!handler || !handler->levelData) return;
        for (int i = 0; i < 2 && i < transform->childCount(); ++i)
            if (Transform* price = transform->GetChild(i)->Find("Price"))
                if (auto* t = price->gameObject->GetComponent<Text>())
                    t->text = std::to_string(handler->levelData->price);
    }
};

void DressCharacterCell(World& w, GameObject* t, const CharacterDef* def, int index) {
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
    std::string name = def ? def->name : record->characterName;
    Text* label = kit::Label(w, t->transform, "Name", name, type::Tiny, pal::Muted);
    RT(label->gameObject)->Place({0.5f, 0.0f}, {240, 40}, {0, 8});
}

void DressBackgroundFrame(World& w, GameObject* frame, const BackgroundDef* def, int index) {
    if (!frame || frame->transform->childCount() == 0) return;
    GameObject* picture = frame->transform->GetChild(0)->gameObject;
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
    prt->Stretch(10, 10, 10, 10);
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
    handler->lockImage = Marker(w, picture->transform, "Lock", false, record->price)->gameObject;
    handler->unlockImage = Marker(w, picture->transform, "Unlock", true, record->price)->gameObject;
    handler->lockImage->SetActive(false);
    handler->unlockImage->SetActive(false);
    Text* label = kit::Label(w, picture->transform, "Name",
                             def ? def->name : record->backGroundName, type::Tiny, pal::Ink);
    RT(label->gameObject)->Place({0.5f, 1.0f}, {200, 44}, {0, -6});
    kit::Shade(label, 0.6f);
}

// The level cell: a rim whose colour is the highlight, the picture with its markers, a name.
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
    handler->lockImage = Marker(w, picture->transform, "Lock", false, 0)->gameObject;
    handler->unlockImage = Marker(w, picture->transform, "Unlock", true, 0)->gameObject;
    handler->lockImage->SetActive(false);
    handler->unlockImage->SetActive(false);
    picture->AddComponent<LevelPriceLabels>();
    return root;
}

// Starts before the grid (it is made first), after every manager has woken: dresses the
// managers' templates as grid cells the first time and draws the level pictures, so the grid
// lays out finished cells.
class CellDresser : public Component {
  public:
    const GameData* data = nullptr;

    void Start() override {
        if (!data) return;
        World& w = world();
        if (CharacterManager* cm = CharacterManager::Instance())
            for (size_t i = 0; i < cm->characters.size(); ++i) {
                GameObject* t = cm->characters[i].get();
                DressCharacterCell(w, t,
                                   i < data->characters.size() ? &data->characters[i] : nullptr,
                                   static_cast<int>(i));
                PaintBalls(t, i);
            }
        if (BackGroundManager* bm = BackGroundManager::Instance())
            for (size_t i = 0; i < bm->backGroundFrame.size(); ++i)
                DressBackgroundFrame(w, bm->backGroundFrame[i].get(),
                                     i < data->backgrounds.size() ? &data->backgrounds[i] : nullptr,
                                     static_cast<int>(i));
        DrawLevelPictures();
    }

  private:
    // The cell's own ball pictures, so that a copy made outside the grid (the 3D carousel)
    // shows the character too; the grid sets the same pictures on its copies.
    static void PaintBalls(GameObject* cell, size_t index) {
        ObjectPooling* pool = ObjectPooling::SharedInstance();
        if (!cell || !pool || index >= pool->poolObject.size()) return;
        const auto& items = pool->poolObject[index].itemsToPool;
        for (int k = 0;
             k < 3 && k < static_cast<int>(items.size()) && k < cell->transform->childCount();
             ++k) {
            auto* image = cell->transform->GetChild(k)->gameObject->GetComponent<Image>();
            auto* ball = items[k].objectToPool
                             ? items[k].objectToPool->GetComponent<SpriteRenderer>()
                             : nullptr;
            if (image && ball && !image->sprite) image->sprite = ball->sprite;
        }
    }

    void DrawLevelPictures() {
        LevelManager* lm = LevelManager::Instance();
        if (!lm) return;
        Renderer* renderer = world().GetSystem<Renderer>();
        RenderDevice* device = renderer ? renderer->device() : nullptr;
        for (size_t i = 0; i < lm->levelTests.size(); ++i) {
            LevelTest& entry = lm->levelTests[i];
            if (entry.levelImage || i >= data->levels.size()) continue;
            std::shared_ptr<Texture> tex;
            if (device) {
                LevelPictureOptions options;
                options.width = 270;
                options.height = 540;
                if (!data->backgrounds.empty())
                    options.background = &data->backgrounds[i % data->backgrounds.size()];
                tex = RenderLevelThumbnail(*device, data->levels[i], options);
            }
            if (!tex && !data->backgrounds.empty()) {
                const BackgroundDef& bg = data->backgrounds[i % data->backgrounds.size()];
                tex = BuiltinArt::Background(bg.style, bg.top, bg.bottom, 135, 270);
            }
            if (tex) entry.levelImage = Sprite::Create(tex);
        }
    }
};

// Shows the game services' own leaderboard or achievement screen while the layer reports one
// open; its close button asks the layer to close it.
class GameServicesPanel : public Component {
  public:
    Ref<GameObject> panel;
    Ref<Text> title;
    std::vector<Ref<Text>> rows;
    std::vector<Ref<Text>> values;

    void Update() override {
        services::MobileServices* s = services::ServicesSystem::Find(world());
        services::GameServicesScreen screen;
        if (s) screen = s->gameServicesScreen();
        bool open = screen.showing != services::GameServicesScreenKind::None;
        if (panel && panel->activeSelf() != open) panel->SetActive(open);
        if (!open) return;
        bool board = screen.showing == services::GameServicesScreenKind::Leaderboard;
        if (title) title->text = board ? "LEADERBOARD" : "ACHIEVEMENTS";
        for (size_t i = 0; i < rows.size(); ++i) {
            std::string left, right;
            Color c = pal::Ink;
            if (board && i < screen.scores.size()) {
                const auto& e = screen.scores[i];
                left = std::to_string(e.rank) + ".  " + e.player;
                right = std::to_string(e.score);
            } else if (!board && i < screen.achievements.size()) {
                const auto& a = screen.achievements[i];
                left = a.name;
                right = a.unlocked ? "UNLOCKED" : "LOCKED";
                c = a.unlocked ? pal::Mint : pal::Muted;
            } else if (i == 0) {
                left = board ? "No scores yet" : "No achievements yet";
                c = pal::Muted;
            }
            if (rows[i]) rows[i]->text = left;
            if (values[i]) {
                values[i]->text = right;
                values[i]->color = c;
            }
        }
    }
    void Close() {
        if (services::MobileServices* s = services::ServicesSystem::Find(world()))
            s->CloseGameServicesScreen();
    }
};

// Shows a price tag's pill and coin exactly while its number is shown (the carousel hides the
// number of free items).
class PriceTagFollower : public Component {
  public:
    Ref<Text> value;
    Ref<Image> back;
    Ref<GameObject> coin;
    void LateUpdate() override {
        bool shown = value && value->gameObject->activeSelf();
        if (back && back->enabled() != shown) back->SetEnabled(shown);
        if (coin && coin->activeSelf() != shown) coin->SetActive(shown);
    }
};

// A full-screen dim that shows while another element does (the game-over screen's restart
// button), so a finished run reads as over while the balls roll away behind it.
class DimWhileShown : public Component {
  public:
    Ref<GameObject> source;
    Ref<Image> dim;
    void LateUpdate() override {
        bool shown = source && source->activeInHierarchy();
        if (dim && dim->enabled() != shown) dim->SetEnabled(shown);
    }
};

// The collection of the current tab as a 3D carousel, opened from the collection screen: a
// camera of its own looks at copies of the items, far from the play field; the screen shows
// only its bars over it. Levels stand in a row as play fields; balls turn on a ring and
// backgrounds stand in a row, both on a world-space canvas, since their items are grid cells.
// The carousel and its camera exist while the view is open.
class ShowcaseScreen : public Component {
  public:
    Ref<UIManager> ui;
    Ref<GameObject> view;
    Ref<Text> title, totalCoins, priceText;
    Ref<Image> priceImg;
    Ref<Button> selectButon, unlockButton, lockButton;

    static constexpr float kFarX = 1000.0f;  // out of the game camera's sight

    void Open() {
        Close();
        std::string tab = ui ? ui->currentTab : std::string("Level");
        if (ui) ui->characterSelectionUI->SetActive(false);
        if (view) view->SetActive(true);
        if (tab == "Character")
            OpenCharacters();
        else if (tab == "BackGround")
            OpenBackgrounds();
        else
            OpenLevels();
    }

    void Close() {
        if (carousel_) world().Destroy(carousel_.get());
        if (camera_) world().Destroy(camera_.get());
        carousel_ = nullptr;
        camera_ = nullptr;
        cellsPlaced_ = true;
        if (view && view->activeSelf()) {
            view->SetActive(false);
            if (ui) ui->characterSelectionUI->SetActive(true);
        }
    }

    // Copies of grid cells keep their grid anchors; on the carousel's canvas each stands at
    // its own size, centred where the carousel put it.
    void LateUpdate() override {
        if (!carousel_) return;
        std::vector<Ref<GameObject>>* list = nullptr;
        if (auto* c = carousel_->GetComponent<CharacterScroller>()) list = &c->listCharacter;
        if (auto* b = carousel_->GetComponent<BackGroundScroller>()) list = &b->listbackGround;
        if (!list || list->empty()) return;
        // A canvas draws in child order: on the ring, the far side goes first.
        std::vector<Transform*> order;
        for (const auto& item : *list)
            if (item) order.push_back(item->transform);
        std::stable_sort(order.begin(), order.end(), [](Transform* a, Transform* b) {
            return a->localPosition().z > b->localPosition().z;
        });
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i]->GetSiblingIndex() != static_cast<int>(i))
                order[i]->SetSiblingIndex(static_cast<int>(i));
        if (cellsPlaced_) return;
        for (const auto& item : *list) {
            RectTransform* rt = item ? item->GetComponent<RectTransform>() : nullptr;
            if (!rt) continue;
            Vector3 p = item->transform->localPosition();
            rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            rt->pivot = {0.5f, 0.5f};
            rt->sizeDelta = cellSize_;
            rt->anchoredPosition = {p.x, p.y};
        }
        cellsPlaced_ = true;
    }

  private:
    Camera* MakeCamera(int layer, float z) {
        GameObject* camGo = world().CreateGameObject("Carousel Camera");
        camGo->transform->SetPosition({kFarX, 0, z});
        auto* cam = camGo->AddComponent<Camera>();
        cam->depth = 5.0f;
        cam->backgroundColor = Color::FromHex(0x151A3A);
        cam->cullingMask = Layers::Mask(layer);
        cam->farClipPlane = 5000.0f;
        camera_ = camGo;
        return cam;
    }

    // A carousel root on a world-space canvas measured in canvas units.
    GameObject* CanvasRoot(const std::string& name, int layer) {
        GameObject* go = world().CreateGameObject(name);
        go->SetActive(false);
        go->SetLayer(layer);
        go->transform->SetPosition({kFarX, 60, 0});
        go->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
        go->AddComponent<RectTransform>()->sizeDelta = {3000, 1400};
        return go;
    }

    template <class Scroller>
    void Wire(Scroller* s, void (Scroller::*select)(), void (Scroller::*unlock)()) {
        s->totalCoins = totalCoins;
        s->priceText = priceText;
        s->priceImg = priceImg;
        s->selectButon = selectButon;
        s->unlockButton = unlockButton;
        s->lockButton = lockButton;
        if (selectButon) selectButon->onClick.Subscribe(s, select);
        if (unlockButton) unlockButton->onClick.Subscribe(s, unlock);
    }

    void OpenLevels() {
        if (title) title->text = "LEVELS";
        Camera* cam = MakeCamera(Layers::LevelSelectionUI, -40);
        cam->orthographicSize = 21.0f;
        GameObject* go = world().CreateGameObject("Level Carousel");
        go->SetActive(false);
        go->transform->SetPosition({kFarX, 1.5f, 0});
        auto* s = go->AddComponent<LevelScroller>();
        s->LevelScrollerCamera = camera_;
        s->levelSpace = 15.0f;
        s->minScale = 0.62f;
        s->maxScale = 1.0f;
        s->scrollSpeedFactor = 2.5f;
        Wire(s, &LevelScroller::SelectLevel, &LevelScroller::UnlockLevel);
        go->SetActive(true);
        s->ShowLevelFromCamera();
        carousel_ = go;
    }

    void OpenCharacters() {
        if (title) title->text = "BALLS";
        Camera* cam = MakeCamera(Layers::CharacterSelectionUI, -1500);
        cam->fieldOfView = 52.0f;
        GameObject* go = CanvasRoot("Ball Carousel", Layers::CharacterSelectionUI);
        auto* s = go->AddComponent<CharacterScroller>();
        s->characterScrollerCamera = camera_;
        s->scrollerStyle = CharacterScroller::ScrollerStyle::Circle;
        s->characterScrollerRadius = 520.0f;
        s->minScale = 0.8f;
        s->maxScale = 1.25f;
        s->scrollSpeedFactor = 0.5f;
        Wire(s, &CharacterScroller::SelectCharacter, &CharacterScroller::UnlockCharacter);
        cellSize_ = {250, 260};
        cellsPlaced_ = false;
        go->SetActive(true);
        s->ShowCharacterFromCamera();
        carousel_ = go;
    }

    void OpenBackgrounds() {
        if (title) title->text = "SCENES";
        Camera* cam = MakeCamera(Layers::BackGroundSelectionUI, -1000);
        cam->orthographicSize = 560.0f;
        GameObject* go = CanvasRoot("Scene Carousel", Layers::BackGroundSelectionUI);
        auto* s = go->AddComponent<BackGroundScroller>();
        s->BackGroundScrollerCamera = camera_;
        s->BackGroundSpace = 330.0f;
        s->minScale = 0.8f;
        s->maxScale = 1.6f;
        s->moveForwardAmount = 0.0f;
        s->scrollSpeedFactor = 16.0f;
        Wire(s, &BackGroundScroller::SelectbackGround, &BackGroundScroller::UnlockbackGround);
        cellSize_ = {190, 260};
        cellsPlaced_ = false;
        go->SetActive(true);
        s->ShowBackGroundFromCamera();
        carousel_ = go;
    }

    Ref<GameObject> carousel_, camera_;
    Vector2 cellSize_;
    bool cellsPlaced_ = true;
};

// --- screens ---

struct Build {
    World& w;
    const GameData& data;
    UIManager* ui;
    Transform* canvas;
};

void BuildHeader(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* header = Node(w, "Header", main->transform);
    RT(header)->SetAnchors({0, 1}, {1, 1});
    RT(header)->pivot = {0.5f, 1.0f};
    RT(header)->sizeDelta = {-60, 120};
    RT(header)->anchoredPosition = {0, -40};
    b.ui->header = header;
    Text* best =
        kit::Counter(w, header->transform, "Best", {300, 100}, false, Icon::Crown, pal::Gold);
    RT(best->transform->parent()->gameObject)->Place({0, 0.5f}, {300, 100});
    RT(best->transform->parent()->gameObject)->pivot = {0, 0.5f};
    b.ui->bestScore = best;
    Text* coins = kit::Counter(w, header->transform, "Coins", {300, 100}, true);
    RT(coins->transform->parent()->gameObject)->Place({1, 0.5f}, {300, 100});
    RT(coins->transform->parent()->gameObject)->pivot = {1, 0.5f};
    b.ui->coinText = coins;
}

void BuildTitle(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* title = Node(w, "Title", main->transform);
    RT(title)->Place({0.5f, 1.0f}, {1000, 440}, {0, -230});
    b.ui->title = title;
    // A short chain of the three ball colours above the name.
    const BuiltinArt::BallColor order[5] = {
        BuiltinArt::BallColor::Red, BuiltinArt::BallColor::Yellow, BuiltinArt::BallColor::Green,
        BuiltinArt::BallColor::Red, BuiltinArt::BallColor::Yellow};
    for (int i = 0; i < 5; ++i) {
        GameObject* ball = Node(w, "Bead", title->transform);
        float x = (i - 2) * 96.0f;
        float y = -40.0f - 18.0f * std::abs(i - 2) * std::abs(i - 2) * 0.5f;
        RT(ball)->Place({0.5f, 1.0f}, {92, 92}, {x, y});
        Image* img = ball->AddComponent<Image>();
        img->sprite = Sprite::Create(BuiltinArt::Ball(BuiltinArt::BallStyle::Glossy, order[i]));
        img->raycastTarget = false;
    }
    Text* name = kit::Label(w, title->transform, "Name", "BEADLINE", type::Hero, pal::Ink);
    RT(name->gameObject)->Place({0.5f, 1.0f}, {1000, 180}, {0, -150});
    Outline* o = name->gameObject->AddComponent<Outline>();
    o->effectColor = Color::FromHex(0x5B2A86, 0.9f);
    o->effectDistance = {0, -10};
    Text* sub = kit::Label(w, title->transform, "Tagline", "MATCH  THREE  \u00b7  SAVE  THE  LINE",
                           type::Small, pal::Gold);
    RT(sub->gameObject)->Place({0.5f, 1.0f}, {1000, 60}, {0, -335});
    kit::Shade(sub, 0.5f);
    kit::AddPop(title, 1.06f);
}

void BuildScore(Build& b, GameObject* main) {
    World& w = b.w;
    Text* score = kit::Label(w, main->transform, "Score", "0", type::Display + 30, pal::Ink);
    RT(score->gameObject)->Place({0.5f, 1.0f}, {800, 170}, {0, -190});
    Outline* o = score->gameObject->AddComponent<Outline>();
    o->effectColor = Color(0.02f, 0.02f, 0.1f, 0.55f);
    o->effectDistance = {0, -8};
    kit::AddNewScore(score->gameObject);
    b.ui->score = score;

    GameObject* badge = Node(w, "New Best", main->transform);
    RT(badge)->Place({0.5f, 1.0f}, {440, 100}, {0, -370});
    Image* bi = badge->AddComponent<Image>();
    bi->sprite = kit::RoundedSprite(50);
    bi->type = Image::Type::Sliced;
    bi->color = pal::Gold;
    bi->raycastTarget = false;
    Image* crown = kit::IconImage(w, badge->transform, Icon::Crown, pal::Night, 64);
    RT(crown->gameObject)->Place({0, 0.5f}, {64, 64}, {34, 0});
    RT(crown->gameObject)->pivot = {0, 0.5f};
    Text* t = kit::Label(w, badge->transform, "Label", "NEW BEST!", type::Body, pal::Night);
    RT(t->gameObject)->Stretch(70, 0, 10, 0);
    kit::AddPop(badge, 1.3f);
    b.ui->newBestScore = badge;
}

void BuildCentreButtons(Build& b, GameObject* main) {
    World& w = b.w;
    Button* play = PillButton(w, main->transform, "Play", "PLAY", pal::Teal, Icon::Play, {560, 210},
                              type::Heading + 8);
    RT(play->gameObject)->anchoredPosition = {0, -60};
    kit::AddPulse(play->gameObject, 1.4f, 0.04f);
    Bind(play, b.ui, &UIManager::StartGame);
    b.ui->playBtn = play->gameObject;

    Button* restart = PillButton(w, main->transform, "Restart", "PLAY AGAIN", pal::Orange,
                                 Icon::Restart, {640, 210}, type::Heading - 4);
    RT(restart->gameObject)->anchoredPosition = {0, -60};
    kit::AddPop(restart->gameObject, 1.12f);
    // The caption belongs to the restart button, so it shows exactly on the game-over screen.
    Text* over =
        kit::Label(w, restart->transform, "Caption", "GAME OVER", type::Hero - 30, pal::Ink);
    RT(over->gameObject)->Place({0.5f, 1.0f}, {1000, 160}, {0, 330});
    Outline* oo = over->gameObject->AddComponent<Outline>();
    oo->effectColor = Color::FromHex(0x8C2F39, 0.95f);
    oo->effectDistance = {0, -9};
    Bind(restart, b.ui, &UIManager::RestartGame);
    b.ui->restartBtn = restart->gameObject;
}

void BuildOffers(Build& b, GameObject* main) {
    World& w = b.w;
    Button* daily = PillButton(w, main->transform, "Daily Reward", "GRAB YOUR REWARD!", pal::Gold,
                               Icon::Gift, {760, 140}, type::Body);
    RT(daily->gameObject)->Place({0.5f, 0.0f}, {760, 140}, {0, 480});
    RT(daily->gameObject)->pivot = {0.5f, 0.5f};
    kit::AddActivation(daily->gameObject);
    Bind(daily, b.ui, &UIManager::GrabDailyReward);
    b.ui->dailyRewardBtn = daily->gameObject;
    b.ui->dailyRewardBtnText = kit::ButtonLabel(daily);

    Button* ad = PillButton(w, main->transform, "Watch Ad", "FREE COINS", pal::Violet, Icon::Video,
                            {620, 130}, type::Body);
    RT(ad->gameObject)->Place({0.5f, 0.0f}, {620, 130}, {0, 640});
    RT(ad->gameObject)->pivot = {0.5f, 0.5f};
    kit::AddActivation(ad->gameObject);
    Bind(ad, b.ui, &UIManager::WatchRewardedAd);
    b.ui->watchRewardedAdBtn = ad->gameObject;
}

void BuildMenu(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* menu = Node(w, "Menu Buttons", main->transform);
    RT(menu)->Place({0.5f, 0.0f}, {1020, 180}, {0, 290});
    RT(menu)->pivot = {0.5f, 0.5f};
    auto* row = menu->AddComponent<GridLayoutGroup>();
    row->cellSize = {156, 164};
    row->spacing = {28, 0};
    row->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    row->constraintCount = 1;
    row->centerHorizontally = true;
    b.ui->menuButtons = menu;
    Bind(RoundButton(w, menu->transform, "Settings", pal::Slate, Icon::Settings), b.ui,
         &UIManager::ShowSettingsUI);
    Bind(RoundButton(w, menu->transform, "Collection", pal::Violet, Icon::Palette), b.ui,
         &UIManager::ShowCharacterSelectionScene);
    b.ui->leaderboardBtn =
        Bind(RoundButton(w, menu->transform, "Leaderboard", pal::Sky, Icon::Trophy), b.ui,
             &UIManager::ShowLeaderboardUI)
            ->gameObject;
    b.ui->achievementBtn =
        Bind(RoundButton(w, menu->transform, "Achievements", pal::Teal, Icon::Medal), b.ui,
             &UIManager::ShowAchievementsUI)
            ->gameObject;
    b.ui->shareBtn = Bind(RoundButton(w, menu->transform, "Share", pal::Coral, Icon::Share), b.ui,
                          &UIManager::ShowShareUI)
                         ->gameObject;
    // The store's rating page only exists on the phones.
    Platform p = w.app().platform();
    if (p == Platform::Android || p == Platform::IOS)
        Bind(RoundButton(w, menu->transform, "Rate", pal::Gold, Icon::Star), b.ui,
             &UIManager::RateApp);
}

GameObject* SwitchRow(Build& b, Transform* parent, const std::string& label, float y, Icon on,
                      Icon off, Op toggle, Ref<GameObject>& onBtn, Ref<GameObject>& offBtn) {
    World& w = b.w;
    GameObject* row = Node(w, label + " Row", parent);
    RT(row)->Place({0.5f, 1.0f}, {700, 150}, {0, y});
    Image* well = row->AddComponent<Image>();
    well->sprite = kit::RoundedSprite(36);
    well->type = Image::Type::Sliced;
    well->color = pal::Panel;
    well->raycastTarget = false;
    Text* t =
        kit::Label(w, row->transform, "Label", label, type::Body, pal::Ink, TextAnchor::MiddleLeft);
    RT(t->gameObject)->Stretch(40, 0, 300, 0);
    Button* bOn = PillButton(w, row->transform, "On", "ON", pal::Teal, on, {250, 116}, type::Body);
    Button* bOff =
        PillButton(w, row->transform, "Off", "OFF", pal::Slate, off, {250, 116}, type::Body);
    for (Button* btn : {bOn, bOff}) {
        RT(btn->gameObject)->Place({1, 0.5f}, {250, 116}, {-20, 4});
        RT(btn->gameObject)->pivot = {1, 0.5f};
        Bind(btn, b.ui, toggle);
    }
    onBtn = bOn->gameObject;
    offBtn = bOff->gameObject;
    return row;
}

void BuildSettings(Build& b, GameObject* main) {
    World& w = b.w;
    GameObject* root = Node(w, "Settings", main->transform);
    GameObject* panel = Modal(w, root, "SETTINGS", {820, 1040}, pal::Slate);
    b.ui->settingsUI = root;
    Button* close = RoundButton(w, panel->transform, "Close", pal::Coral, Icon::Close, 110);
    RT(close->gameObject)->Place({1, 1}, {110, 116}, {30, 40});
    Bind(close, b.ui, &UIManager::HideSettingsUI);
    SwitchRow(b, panel->transform, "SOUND", -250, Icon::SoundOn, Icon::SoundOff,
              &UIManager::ToggleSound, b.ui->soundOnBtn, b.ui->soundOffBtn);
    SwitchRow(b, panel->transform, "MUSIC", -430, Icon::MusicOn, Icon::MusicOff,
              &UIManager::ToggleMusic, b.ui->musicOnBtn, b.ui->musicOffBtn);
    Text* follow = kit::Label(w, panel->transform, "Follow", "FOLLOW US", type::Small, pal::Muted);
    RT(follow->gameObject)->Place({0.5f, 1.0f}, {700, 60}, {0, -580});
    Button* bird = RoundButton(w, panel->transform, "Twitter", pal::Sky, Icon::Bird, 140);
    RT(bird->gameObject)->Place({0.5f, 1.0f}, {140, 147}, {-100, -660});
    Bind(bird, b.ui, &UIManager::OpenTwitterPage);
    Button* friends = RoundButton(w, panel->transform, "Facebook", pal::Violet, Icon::Book, 140);
    RT(friends->gameObject)->Place({0.5f, 1.0f}, {140, 147}, {100, -660});
    Bind(friends, b.ui, &UIManager::OpenFacebookPage);
    Platform p = w.app().platform();
    if (p == Platform::Android || p == Platform::IOS) {
        Button* rate = PillButton(w, panel->transform, "Rate", "RATE US", pal::Gold, Icon::Star,
                                  {460, 130}, type::Body);
        RT(rate->gameObject)->Place({0.5f, 0.0f}, {460, 130}, {0, 60});
        Bind(rate, b.ui, &UIManager::RateApp);
    }
    Text* version = kit::Label(w, panel->transform, "Version", std::string("v") + BEADLINE_VERSION,
                               type::Tiny, pal::Muted.WithAlpha(0.6f));
    RT(version->gameObject)->Place({0.5f, 0.0f}, {400, 40}, {0, 16});
}

GameObject* TabButton(Build& b, Transform* parent, const std::string& name, Icon icon, float x,
                      bool selected, Op op) {
    World& w = b.w;
    GameObject* tab = Node(w, "Tab " + name, parent);
    RT(tab)->Place({0.5f, 0.5f}, {310, 120}, {x, 0});
    Image* back = tab->AddComponent<Image>();
    back->sprite = kit::RoundedSprite(34);
    back->type = Image::Type::Sliced;
    back->color = pal::Panel;
    Button* button = tab->AddComponent<Button>();
    button->disabledColor = Color::white();  // the current tab looks lit, not greyed
    tab->AddComponent<kit::ClickSound>();
    Bind(button, b.ui, op);
    // Child 0: the label; child 1: the marker under the current tab.
    Text* label =
        kit::Label(w, tab->transform, "Label", name, type::Small, selected ? pal::Gold : pal::Ink);
    RT(label->gameObject)->Stretch(70, 0, 10, 0);
    GameObject* marker = Node(w, "Marker", tab->transform);
    RT(marker)->SetAnchors({0, 0}, {1, 0});
    RT(marker)->pivot = {0.5f, 0.0f};
    RT(marker)->sizeDelta = {-60, 10};
    RT(marker)->anchoredPosition = {0, 8};
    Image* mi = marker->AddComponent<Image>();
    mi->sprite = kit::RoundedSprite(5);
    mi->type = Image::Type::Sliced;
    mi->color = pal::Gold;
    mi->raycastTarget = false;
    marker->SetActive(selected);
    Image* ic = kit::IconImage(w, tab->transform, icon, pal::Muted, 56);
    RT(ic->gameObject)->Place({0, 0.5f}, {56, 56}, {28, 2});
    RT(ic->gameObject)->pivot = {0, 0.5f};
    return tab;
}

PopUpController* BuildPopUp(Build& b, Transform* parent) {
    World& w = b.w;
    GameObject* root = Node(w, "Purchase PopUp", parent);
    GameObject* panel = Modal(w, root, "UNLOCK", {820, 800}, pal::Violet);
    auto* popUp = root->AddComponent<PopUpController>();
    Text* message = kit::Label(w, panel->transform, "Message", "", type::Body, pal::Ink);
    RT(message->gameObject)->Place({0.5f, 1.0f}, {700, 180}, {0, -190});
    popUp->messageText = message;
    GameObject* priceRow = Node(w, "Price", panel->transform);
    RT(priceRow)->Place({0.5f, 1.0f}, {360, 120}, {0, -400});
    Image* pw = priceRow->AddComponent<Image>();
    pw->sprite = kit::RoundedSprite(60);
    pw->type = Image::Type::Sliced;
    pw->color = Color(0, 0, 0, 0.3f);
    pw->raycastTarget = false;
    GameObject* coin = Node(w, "Coin", priceRow->transform);
    RT(coin)->Place({0, 0.5f}, {96, 96}, {14, 0});
    RT(coin)->pivot = {0, 0.5f};
    coin->AddComponent<Image>()->sprite = kit::CoinSprite();
    Text* price = kit::Label(w, priceRow->transform, "Value", "0", type::Heading, pal::Gold);
    RT(price->gameObject)->Stretch(100, 0, 10, 0);
    kit::Shade(price, 0.4f);
    popUp->priceText = price;
    Button* unlock = PillButton(w, panel->transform, "Unlock", "UNLOCK", pal::Teal, Icon::Check,
                                {520, 150}, type::Button);
    RT(unlock->gameObject)->Place({0.5f, 0.0f}, {520, 150}, {0, 70});
    unlock->onClick.Subscribe(popUp, &PopUpController::Unlock);
    popUp->btnUnlock = unlock->gameObject;
    // Shown instead when the coins do not reach: looks like a button, does nothing.
    Button* block = PillButton(w, panel->transform, "Blocked", "NEED MORE COINS", pal::Slate,
                               Icon::Lock, {620, 150}, type::Body);
    RT(block->gameObject)->Place({0.5f, 0.0f}, {620, 150}, {0, 70});
    block->interactable = false;
    popUp->btnBlock = block->gameObject;
    Button* close = RoundButton(w, panel->transform, "Close", pal::Coral, Icon::Close, 110);
    RT(close->gameObject)->Place({1, 1}, {110, 116}, {30, 40});
    close->onClick.Subscribe(popUp, &PopUpController::HidePopUp);
    return popUp;
}

void BuildSelection(Build& b, ScreenRefs& refs, ShowcaseScreen* showcase) {
    World& w = b.w;
    GameObject* root = Node(w, "Selection", b.canvas);
    RT(root)->Stretch();
    b.ui->characterSelectionUI = root;
    Image* backdrop = root->AddComponent<Image>();
    backdrop->sprite = kit::GradientSprite(Color::FromHex(0x232A5C), pal::Night);

    GameObject* bar = Node(w, "Top Bar", root->transform);
    RT(bar)->SetAnchors({0, 1}, {1, 1});
    RT(bar)->pivot = {0.5f, 1.0f};
    RT(bar)->sizeDelta = {-60, 150};
    RT(bar)->anchoredPosition = {0, -40};
    Button* back = RoundButton(w, bar->transform, "Back", pal::Slate, Icon::Left, 130);
    RT(back->gameObject)->Place({0, 0.5f}, {130, 136}, {0, 0});
    RT(back->gameObject)->pivot = {0, 0.5f};
    Bind(back, b.ui, &UIManager::CloseCharacterSelectionScene);
    Text* title = kit::Label(w, bar->transform, "Title", "COLLECTION", type::Heading - 8, pal::Ink);
    RT(title->gameObject)->Stretch(270, 0, 290, 0);
    kit::Shade(title, 0.4f);
    Text* coins = kit::Counter(w, bar->transform, "Coins", {280, 100}, true);
    RT(coins->transform->parent()->gameObject)->Place({1, 0.5f}, {280, 100});
    RT(coins->transform->parent()->gameObject)->pivot = {1, 0.5f};
    if (showcase) {
        Button* view3d = RoundButton(w, bar->transform, "3D View", pal::Violet, Icon::Camera, 110);
        RT(view3d->gameObject)->Place({0, 0.5f}, {110, 116}, {150, 0});
        RT(view3d->gameObject)->pivot = {0, 0.5f};
        view3d->onClick.Subscribe(showcase, &ShowcaseScreen::Open);
    }

    GameObject* tabs = Node(w, "Tabs", root->transform);
    RT(tabs)->Place({0.5f, 1.0f}, {1000, 130}, {0, -260});
    b.ui->btnSelectCharacter = TabButton(b, tabs->transform, "BALLS", Icon::Grid, -330, true,
                                         &UIManager::ShowCharacterScoller);
    b.ui->btnSelectLevel =
        TabButton(b, tabs->transform, "LEVELS", Icon::Play, 0, false, &UIManager::ShowLevelScoller);
    b.ui->btnSelectBackGround = TabButton(b, tabs->transform, "SCENES", Icon::Palette, 330, false,
                                          &UIManager::ShowBackGroundScoller);

    GameObject* view = Node(w, "Grid View", root->transform);
    RT(view)->Stretch(40, 170, 40, 430);
    Image* vi = view->AddComponent<Image>();
    vi->sprite = kit::RoundedSprite(kit::kRadius);
    vi->type = Image::Type::Sliced;
    vi->color = Color(0, 0, 0.04f, 0.35f);
    auto* scroll = view->AddComponent<ScrollRect>();
    b.ui->gridViewScroller = view;
    GameObject* viewport = Node(w, "Viewport", view->transform);
    RT(viewport)->Stretch(10, 10, 34, 10);
    viewport->AddComponent<RectMask2D>();
    GameObject* content = Node(w, "Content", viewport->transform);
    RT(content)->SetAnchors({0, 1}, {1, 1});
    RT(content)->pivot = {0.5f, 1.0f};
    RT(content)->sizeDelta = {0, 0};
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->spacing = {25, 75};
    grid->paddingTop = 40;
    grid->paddingBottom = 40;
    grid->centerHorizontally = true;
    grid->fitContentHeight = true;
    scroll->content = RT(content);
    scroll->viewport = RT(viewport);
    GameObject* sbGo = Node(w, "Scrollbar", view->transform);
    RT(sbGo)->SetAnchors({1, 0}, {1, 1});
    RT(sbGo)->pivot = {1, 0.5f};
    RT(sbGo)->sizeDelta = {14, -60};
    RT(sbGo)->anchoredPosition = {-12, 0};
    Image* sbi = sbGo->AddComponent<Image>();
    sbi->sprite = kit::RoundedSprite(7);
    sbi->type = Image::Type::Sliced;
    sbi->color = Color(1, 1, 1, 0.08f);
    auto* sb = sbGo->AddComponent<Scrollbar>();
    GameObject* handle = Node(w, "Handle", sbGo->transform);
    Image* hi = handle->AddComponent<Image>();
    hi->sprite = kit::RoundedSprite(7);
    hi->type = Image::Type::Sliced;
    hi->color = Color(1, 1, 1, 0.45f);
    sb->handleRect = RT(handle);
    scroll->verticalScrollbar = sb;

    auto* controller = content->AddComponent<ScrollViewController>();
    controller->coinText = coins->gameObject;
    controller->imagePrefab = LevelCellTemplate(w);
    refs.grid = controller;
    refs.popUp = BuildPopUp(b, root->transform);
}

ShowcaseScreen* BuildShowcase(Build& b) {
    World& w = b.w;
    GameObject* holder = Node(w, "Showcase", b.canvas);
    RT(holder)->Stretch();
    auto* showcase = holder->AddComponent<ShowcaseScreen>();
    showcase->ui = b.ui;
    GameObject* view = Node(w, "View", holder->transform);
    RT(view)->Stretch();
    showcase->view = view;
    Vignette(w, view->transform, true, 420);
    Vignette(w, view->transform, false, 560);

    GameObject* bar = Node(w, "Top Bar", view->transform);
    RT(bar)->SetAnchors({0, 1}, {1, 1});
    RT(bar)->pivot = {0.5f, 1.0f};
    RT(bar)->sizeDelta = {-60, 150};
    RT(bar)->anchoredPosition = {0, -40};
    Button* back = RoundButton(w, bar->transform, "Showcase Back", pal::Slate, Icon::Left, 130);
    RT(back->gameObject)->Place({0, 0.5f}, {130, 136});
    RT(back->gameObject)->pivot = {0, 0.5f};
    back->onClick.Subscribe(showcase, &ShowcaseScreen::Close);
    Text* title = kit::Label(w, bar->transform, "Title", "LEVELS", type::Heading - 8, pal::Ink);
    RT(title->gameObject)->Stretch(140, 0, 300, 0);
    kit::Shade(title, 0.4f);
    showcase->title = title;
    Text* coins = kit::Counter(w, bar->transform, "Coins", {280, 100}, true);
    RT(coins->transform->parent()->gameObject)->Place({1, 0.5f}, {280, 100});
    RT(coins->transform->parent()->gameObject)->pivot = {1, 0.5f};
    showcase->totalCoins = coins;
    Text* hint = kit::Label(w, view->transform, "Hint", "SWIPE TO BROWSE", type::Tiny, pal::Muted);
    RT(hint->gameObject)->Place({0.5f, 1.0f}, {600, 50}, {0, -220});

    GameObject* price = Node(w, "Price", view->transform);
    RT(price)->Place({0.5f, 0.0f}, {330, 110}, {0, 450});
    Image* pw = price->AddComponent<Image>();
    pw->sprite = kit::RoundedSprite(55);
    pw->type = Image::Type::Sliced;
    pw->color = Color(0.02f, 0.03f, 0.1f, 0.6f);
    pw->raycastTarget = false;
    GameObject* coin = Node(w, "Coin", price->transform);
    RT(coin)->Place({0, 0.5f}, {90, 90}, {12, 0});
    RT(coin)->pivot = {0, 0.5f};
    Image* ci = coin->AddComponent<Image>();
    ci->sprite = kit::CoinSprite();
    showcase->priceImg = ci;
    Text* value = kit::Label(w, price->transform, "Value", "0", type::Heading - 8, pal::Gold);
    RT(value->gameObject)->Stretch(100, 0, 10, 0);
    showcase->priceText = value;
    auto* follow = price->AddComponent<PriceTagFollower>();
    follow->value = value;
    follow->back = pw;
    follow->coin = coin;

    auto action = [&](const std::string& name, const std::string& text, Color fill, Icon icon) {
        Button* btn = PillButton(w, view->transform, name, text, fill, icon, {560, 170});
        RT(btn->gameObject)->Place({0.5f, 0.0f}, {560, 170}, {0, 290});
        RT(btn->gameObject)->pivot = {0.5f, 0.5f};
        return btn;
    };
    showcase->selectButon = action("Select", "SELECT", pal::Teal, Icon::Check);
    showcase->unlockButton = action("Unlock", "UNLOCK", pal::Gold, Icon::Lock);
    Button* lock = action("Locked", "LOCKED", pal::Slate, Icon::Lock);
    lock->interactable = false;
    showcase->lockButton = lock;
    view->SetActive(false);
    return showcase;
}

GameObject* BuildServicesPanel(Build& b) {
    World& w = b.w;
    GameObject* root = Node(w, "Game Services", b.canvas);
    RT(root)->Stretch();
    auto* comp = root->AddComponent<GameServicesPanel>();
    GameObject* holder = Node(w, "Screen", root->transform);
    GameObject* panel = Modal(w, holder, "LEADERBOARD", {880, 1300}, pal::Sky);
    comp->panel = holder;
    comp->title = panel->transform->Find("Cap")->Find("Title")->gameObject->GetComponent<Text>();
    for (int i = 0; i < 8; ++i) {
        GameObject* row = Node(w, "Row", panel->transform);
        RT(row)->Place({0.5f, 1.0f}, {780, 112}, {0, -190.0f - i * 126.0f});
        Image* ri = row->AddComponent<Image>();
        ri->sprite = kit::RoundedSprite(30);
        ri->type = Image::Type::Sliced;
        ri->color = i % 2 ? pal::Panel : pal::Raised;
        ri->raycastTarget = false;
        Text* left = kit::Label(w, row->transform, "Name", "", type::Small, pal::Ink,
                                TextAnchor::MiddleLeft);
        RT(left->gameObject)->Stretch(36, 0, 260, 0);
        Text* right = kit::Label(w, row->transform, "Value", "", type::Small, pal::Gold,
                                 TextAnchor::MiddleRight);
        RT(right->gameObject)->Stretch(400, 0, 36, 0);
        comp->rows.emplace_back(left);
        comp->values.emplace_back(right);
    }
    Button* close = RoundButton(w, panel->transform, "Close", pal::Coral, Icon::Close, 110);
    RT(close->gameObject)->Place({1, 1}, {110, 116}, {30, 40});
    close->onClick.Subscribe(comp, &GameServicesPanel::Close);
    holder->SetActive(false);
    return root;
}

}  // namespace

void BuildScreens(World& w, const GameData& data, ScreenRefs& refs) {
    refs = ScreenRefs{};
    GameObject* canvasGo = w.CreateGameObject("Canvas");
    canvasGo->SetLayer(Layers::UI);
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->sortingOrder = 10;
    // The whole reference layout on every window shape; the play field fits round it.
    canvas->expand = true;
    canvasGo->AddComponent<RectTransform>();
    refs.canvas = canvasGo;

    // Made before the grid, so that it starts first.
    auto* dresser =
        w.CreateGameObject("Cell Dresser", canvasGo->transform)->AddComponent<CellDresser>();
    dresser->data = &data;

    GameObject* uiGo = w.CreateGameObject("UIManager");
    auto* ui = uiGo->AddComponent<UIManager>();
    refs.ui = ui;
    Build b{w, data, ui, canvasGo->transform};

    GameObject* main = kit::Node(w, "Main", canvasGo->transform);
    RT(main)->Stretch();
    ui->mainCanvas = main;
    Vignette(w, main->transform, true, 560);
    Vignette(w, main->transform, false, 820);
    GameObject* dimGo = kit::Node(w, "Game Over Dim", main->transform);
    RT(dimGo)->Stretch();
    Image* dim = dimGo->AddComponent<Image>();
    dim->color = pal::Night.WithAlpha(0.55f);
    dim->raycastTarget = false;
    dim->SetEnabled(false);
    BuildHeader(b, main);
    BuildTitle(b, main);
    BuildScore(b, main);
    BuildCentreButtons(b, main);
    auto* dimmer = dimGo->AddComponent<DimWhileShown>();
    dimmer->source = ui->restartBtn;
    dimmer->dim = dim;
    BuildOffers(b, main);
    BuildMenu(b, main);
    BuildSettings(b, main);

    // The showcase is drawn above the collection screen it is opened from.
    GameObject* selectionSlot = kit::Node(w, "Selection Slot", canvasGo->transform);
    RT(selectionSlot)->Stretch();
    ShowcaseScreen* showcase = BuildShowcase(b);
    Build inSlot{w, data, ui, selectionSlot->transform};
    BuildSelection(inSlot, refs, showcase);

#ifdef BEADLINE_HAS_REWARD_SCREEN
    if (GameObject* reward = BuildRewardScreen(w, canvasGo->transform)) {
        ui->rewardUI = reward;
        if (Transform* close = reward->transform->Find("Close"))
            Bind(close->gameObject->GetComponent<Button>(), ui, &UIManager::HideRewardUI);
    }
#endif
#ifdef BEADLINE_HAS_SHARE_SCREEN
    if (ShareUIController* share = BuildShareScreen(w, canvasGo->transform)) {
        ui->shareUI = share->gameObject;
        ui->shareUIController = share;
        if (Transform* close = share->transform->Find("Close"))
            Bind(close->gameObject->GetComponent<Button>(), ui, &UIManager::HideShareUI);
    }
#endif
    refs.servicesPanel = BuildServicesPanel(b);
}

}  // namespace beadline
