#include "game/screens/ShowcaseScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "collections/BackGroundScroller.h"
#include "collections/CharacterScroller.h"
#include "collections/LevelScroller.h"
#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/PriceTagFollower.h"
#include "game/screens/ScreenParts.h"
#include "screens/UIManager.h"

using namespace engine;

namespace beadline::screens {

// The three carousels differ in these numbers and in the scroller they are made of.
struct ShowcaseScreen::Carousel {
    const char* tab;    // the collection screen's tab it shows
    const char* title;  // the view's title while it is open
    const char* name;   // the carousel's object
    int layer;          // what its camera sees
    float cameraZ;
    bool perspective;  // `lens` is the field of view, else the orthographic size
    float lens;
    bool onCanvas;  // the items are grid cells: on a world-space canvas, each at `cellSize`
    float rootY;    // the carousel's height, out of the game camera's sight at kFarX
    Vector2 cellSize;
    bool ring;  // items on a ring of radius `spacing`, else in a row `spacing` apart
    float spacing;
    // Items away from the centre are drawn at this share of the centred item's size. It is
    // the items' base scale, and the centred item is scaled back up to 1: the carousel gives
    // items their base scale at set-up and its side scale only once they have moved, so the
    // two must be the same, and the centred item at 1 draws its labels at their own size.
    float sideScale;
    float moveForwardAmount;
    // At 30 frames a second and the launch's physics step of 0.02 s, a finger moving one pixel
    // moves a row 0.06 x this many units: chosen so that the item under the finger (the front
    // one on the ring) keeps up with it, about one item for a third of the screen's width.
    float scrollSpeedFactor;
    void (ShowcaseScreen::*open)(const Carousel&);
};

const ShowcaseScreen::Carousel ShowcaseScreen::kCarousels[3] = {
    {.tab = "Level",
     .title = "LEVELS",
     .name = "Level Carousel",
     .layer = Layers::LevelSelectionUI,
     .cameraZ = -40,
     .perspective = false,
     .lens = 30.0f,
     .onCanvas = false,
     .rootY = 4.4f,
     .cellSize = {0, 0},
     .ring = false,
     .spacing = 15.0f,
     .sideScale = 0.62f,
     .moveForwardAmount = 2.0f,
     .scrollSpeedFactor = 0.8f,
     .open = &ShowcaseScreen::OpenCarousel<LevelScroller>},
    {.tab = "Character",
     .title = "BALLS",
     .name = "Ball Carousel",
     .layer = Layers::CharacterSelectionUI,
     .cameraZ = -820,
     .perspective = true,
     .lens = 52.0f,
     .onCanvas = true,
     .rootY = 60.0f,
     .cellSize = {250, 260},
     .ring = true,
     .spacing = 230.0f,
     .sideScale = 0.6f,
     .moveForwardAmount = 2.0f,
     .scrollSpeedFactor = 0.22f,
     .open = &ShowcaseScreen::OpenCarousel<CharacterScroller>},
    {.tab = "BackGround",
     .title = "SCENES",
     .name = "Scene Carousel",
     .layer = Layers::BackGroundSelectionUI,
     .cameraZ = -1000,
     .perspective = false,
     .lens = 350.0f,
     .onCanvas = true,
     .rootY = 60.0f,
     .cellSize = {190, 260},
     .ring = false,
     .spacing = 175.0f,
     .sideScale = 0.55f,
     .moveForwardAmount = 0.0f,
     .scrollSpeedFactor = 13.0f,
     .open = &ShowcaseScreen::OpenCarousel<BackGroundScroller>},
};

void ShowcaseScreen::Open() {
    Close();
    std::string tab = ui ? ui->currentTab : std::string("Level");
    if (ui) ui->characterSelectionUI->SetActive(false);
    if (view) view->SetActive(true);
    const Carousel* carousel = &kCarousels[0];
    for (const Carousel& c : kCarousels)
        if (tab == c.tab) carousel = &c;
    (this->*carousel->open)(*carousel);
}

bool ShowcaseScreen::TakeBack() {
    if (!view || !view->activeSelf()) return false;
    Close();
    return true;
}

void ShowcaseScreen::Close() {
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

void ShowcaseScreen::LateUpdate() {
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

Camera* ShowcaseScreen::MakeCamera(int layer, float z) {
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

GameObject* ShowcaseScreen::CanvasRoot(const std::string& name, int layer, float y) {
    GameObject* go = world().CreateGameObject(name);
    go->SetActive(false);
    go->SetLayer(layer);
    go->transform->SetPosition({kFarX, y, 0});
    go->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
    go->AddComponent<RectTransform>()->sizeDelta = {3000, 1400};
    return go;
}

template <class Scroller>
void ShowcaseScreen::OpenCarousel(const Carousel& c) {
    if (title) title->text = c.title;
    Camera* cam = MakeCamera(c.layer, c.cameraZ);
    if (c.perspective)
        cam->fieldOfView = c.lens;
    else
        cam->orthographicSize = c.lens;
    GameObject* go = nullptr;
    if (c.onCanvas) {
        go = CanvasRoot(c.name, c.layer, c.rootY);
    } else {
        go = world().CreateGameObject(c.name);
        go->SetActive(false);
        go->transform->SetPosition({kFarX, c.rootY, 0});
    }
    auto* s = go->AddComponent<Scroller>();
    s->CameraObject() = camera_;
    if (c.ring) {
        s->scrollerStyle = Scroller::ScrollerStyle::Circle;
        // The front of the ring lies in the canvas's own plane: text is rasterised for that
        // depth, so the item in front is drawn at its glyphs' own size and its labels stay
        // sharp; items farther round are only ever drawn smaller.
        s->centerPoint = {0, 0, c.spacing};
    }
    s->SetSpacing(c.spacing);
    s->originalScale = Vector3::one() * c.sideScale;
    s->minScale = 1.0f;
    s->maxScale = 1.0f / c.sideScale;
    s->moveForwardAmount = c.moveForwardAmount;
    s->scrollSpeedFactor = c.scrollSpeedFactor;
    s->totalCoins = totalCoins;
    s->priceText = priceText;
    s->priceImg = priceImg;
    s->selectButon = selectButon;
    s->unlockButton = unlockButton;
    s->lockButton = lockButton;
    s->BindButtons();
    if (c.onCanvas) {
        cellSize_ = c.cellSize;
        cellsPlaced_ = false;
    }
    go->SetActive(true);
    s->ShowOnItsCamera();
    carousel_ = go;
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

}  // namespace beadline::screens
