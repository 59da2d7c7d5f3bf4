// The collection screen: the tabs, the grid of cells and the purchase pop-up.
#include <cmath>
#include <string>

#include "collections/PopUpController.h"
#include "collections/ScrollViewController.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/look/BuiltinArt.h"
#include "game/screens/CollectionCells.h"
#include "game/screens/ScreenParts.h"
#include "game/screens/ShowcaseScreen.h"

using namespace engine;

namespace beadline::screens {

namespace {

// Builds one tab and sends its clicks to the screen manager through `op`. `selected` sets just the
// first look, gold label and visible marker. The child order is part of the contract: label first,
// marker second, so the icon is added last and anything new must go after it, or code that picks
// the children by index would get the wrong one.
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
    // Anchored along the tab's bottom edge, so the width is relative: a 310 wide tab less 60 gives
    // a bar of 250, 10 high and lifted 8 from the edge.
    RT(marker)->SetAnchors({0, 0}, {1, 0});
    RT(marker)->pivot = {0.5f, 0.0f};
    RT(marker)->sizeDelta = {-60, 10};
    RT(marker)->anchoredPosition = {0, 8};
    Image* mi = marker->AddComponent<Image>();
    mi->sprite = kit::RoundedSprite(5);
    mi->type = Image::Type::Sliced;
    mi->color = pal::Gold;
    // Decoration must not take part in hit testing, so that a tap on the marker still lands on the
    // tab behind it.
    mi->raycastTarget = false;
    marker->SetActive(selected);
    Image* ic = kit::IconImage(w, tab->transform, icon, pal::Muted, 56);
    RT(ic->gameObject)->Place({0, 0.5f}, {56, 56}, {28, 2});
    // With the pivot on the left edge the offset is measured to the icon's own left side: it
    // covers 28 to 84 of the tab's width.
    RT(ic->gameObject)->pivot = {0, 0.5f};
    return tab;
}

// Builds the purchase pop-up and returns its controller, which sits on the root so that it governs
// the scrim and the panel together. The message and price start with filler text and are handed
// over as fields, as are the two alternative bottom buttons. Unlock and close go straight to the
// controller, not through the screen manager.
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
    // Same anchor and offset as the unlock button, so the two overlap and just one should be
    // active at a time. It is 100 wider to fit the longer label.
    RT(block->gameObject)->Place({0.5f, 0.0f}, {620, 150}, {0, 70});
    block->interactable = false;
    popUp->btnBlock = block->gameObject;
    Button* close = RoundButton(w, panel->transform, "Close", pal::Coral, Icon::Close, 110);
    RT(close->gameObject)->Place({1, 1}, {110, 116}, {30, 40});
    close->onClick.Subscribe(popUp, &PopUpController::HidePopUp);
    return popUp;
}

}  // namespace

// Builds the collection under `b.canvas`, which BuildScreens sets to a slot made before the
// showcase, so the showcase draws on top. It fills the screen manager's tab, grid and root fields
// as it goes, and leaves the grid and pop-up controllers in `refs`. `showcase` may be null; the
// screen then simply has no 3D button.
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
    // The bar is stretched across the top, so -60 means 30 free on either side at any width, while
    // 150 is its real height.
    RT(bar)->sizeDelta = {-60, 150};
    RT(bar)->anchoredPosition = {0, -40};
    Button* back = RoundButton(w, bar->transform, "Back", pal::Slate, Icon::Left, 130);
    RT(back->gameObject)->Place({0, 0.5f}, {130, 136}, {0, 0});
    RT(back->gameObject)->pivot = {0, 0.5f};
    Bind(back, b.ui, &UIManager::CloseCharacterSelectionScene);
    Text* title = kit::Label(w, bar->transform, "Title", "COLLECTION", type::Heading - 8, pal::Ink);
    // The insets keep the title clear of its neighbours: on the left the 3D button spans 150 to
    // 260, so text starts at 270; on the right the coin counter takes 280, so 290 leaves 10.
    // Widening either neighbour means changing these too.
    RT(title->gameObject)->Stretch(270, 0, 290, 0);
    kit::Shade(title, 0.4f);
    Text* coins = kit::Counter(w, bar->transform, "Coins", {280, 100}, true);
    // Counter returns the text that shows the number, so the box round it is reached through the
    // parent; placing the text itself would leave the box behind.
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
    // Three tabs of 310 at a step of 330 leave gaps of 20 and fill 970 of the row's 1000. The
    // balls tab is the one lit at first.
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
    // The wider right inset of 34 is the scrollbar's lane: the bar stands 12 from the edge and is
    // 14 wide, so it ends at 26 and 8 remain before the cells.
    RT(viewport)->Stretch(10, 10, 34, 10);
    // Clips the cells that are scrolled out of the viewport, which would otherwise draw over the
    // tabs.
    viewport->AddComponent<RectMask2D>();
    GameObject* content = Node(w, "Content", viewport->transform);
    RT(content)->SetAnchors({0, 1}, {1, 1});
    // Pinned at the top with a relative width of 0, the content is as wide as the viewport and
    // grows downwards from a height of 0 as the grid fits it to its rows. A centred pivot would
    // push the first row up out of view.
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
    // 14 wide, and 60 shorter than the view, which leaves 30 free at both ends for the rounded
    // corners.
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
    // The handle gets no place or size of its own here; it is handed to the scrollbar as the part
    // to move.
    sb->handleRect = RT(handle);
    scroll->verticalScrollbar = sb;

    // The controller shares the object with the grid layout, so it works on the cells' own parent.
    // BuildScreens makes the cell dresser before calling this function because the dresser has to
    // start before this controller; keep that order.
    auto* controller = content->AddComponent<ScrollViewController>();
    controller->coinText = coins->gameObject;
    controller->imagePrefab = LevelCellTemplate(w);
    refs.grid = controller;
    // Made last among the root's children, so that its scrim covers the bar, the tabs and the
    // grid.
    refs.popUp = BuildPopUp(b, root->transform);
}

}  // namespace beadline::screens
