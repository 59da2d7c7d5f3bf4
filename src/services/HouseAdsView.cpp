/*
 * Builds a banner strip and a full-screen ad card once, then on each update copies the service
 * layer's current banner and ad state onto them. The view decides nothing itself: the close button
 * only asks the layer to close the ad, and the card goes away when a later read of the layer
 * reports no ad showing. Awake has to build the nodes before Update has anything to drive.
 */
#include "services/HouseAdsView.h"

#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "services/ServicesSystem.h"

namespace beadline::services {

namespace {

engine::GameObject* Node(engine::World& w, const char* name, engine::Transform* parent) {
    engine::GameObject* go = w.CreateGameObject(name, parent);
    go->AddComponent<engine::RectTransform>();
    return go;
}

// The label stretches over its parent, so the centred text sits in the middle of whatever holds
// it; callers size the parent, not the label.
engine::Text* Label(engine::World& w, engine::Transform* parent, const char* name, float size) {
    engine::GameObject* go = Node(w, name, parent);
    go->GetComponent<engine::RectTransform>()->Stretch();
    auto* text = go->AddComponent<engine::Text>();
    text->fontSize = size;
    text->bold = true;
    text->alignment = engine::TextAnchor::MiddleCenter;
    return text;
}

}  // namespace

void HouseAdsView::Awake() {
    SingleInstance::Awake();
    // A later copy stops here, so it never builds a second canvas over the first.
    if (isCopy_) return;
    Build();
}

void HouseAdsView::Build() {
    engine::World& w = world();
    // Above every screen of the game: an ad covers them.
    auto* canvas = gameObject->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 1000;
    // The whole 1080 x 1920 reference on every shape: the card never runs off the window.
    canvas->expand = true;
    if (!gameObject->GetComponent<engine::RectTransform>())
        gameObject->AddComponent<engine::RectTransform>();

    engine::GameObject* banner = Node(w, "Banner", transform);
    auto* strip = banner->AddComponent<engine::Image>();
    strip->color = engine::Color::FromHex(0x262E5E);
    // The strip has nothing to click: the game's buttons beneath it keep working.
    strip->raycastTarget = false;
    Label(w, banner->transform, "Text", 36.0f)->text = bannerText;
    // Both parts start hidden; Update shows them once the layer reports something to show.
    banner->SetActive(false);
    banner_ = banner;

    engine::GameObject* card = Node(w, "Card", transform);
    card->GetComponent<engine::RectTransform>()->Stretch();
    auto* scrim = card->AddComponent<engine::Image>();
    scrim->color = engine::Color(0.03f, 0.04f, 0.10f, 0.92f);  // swallows taps beneath
    engine::GameObject* panel = Node(w, "Panel", card->transform);
    panel->GetComponent<engine::RectTransform>()->sizeDelta = {880, 1100};
    panel->AddComponent<engine::Image>()->color = engine::Color::FromHex(0x4CC9F0);
    title_ = Label(w, panel->transform, "Title", 64.0f);
    engine::GameObject* timer = Node(w, "Countdown", panel->transform);
    // Anchored to the panel's bottom centre and lifted 80 units, away from the title in the
    // middle.
    timer->GetComponent<engine::RectTransform>()->Place({0.5f, 0.0f}, {800, 140}, {0, 80});
    auto* timerText = timer->AddComponent<engine::Text>();
    timerText->fontSize = 48.0f;
    timerText->alignment = engine::TextAnchor::MiddleCenter;
    countdown_ = timerText;
    engine::GameObject* close = Node(w, "Close", panel->transform);
    // Tied to the panel's top right corner and moved 20 units inwards on both axes.
    close->GetComponent<engine::RectTransform>()->Place({1.0f, 1.0f}, {120, 120}, {-20, -20});
    close->AddComponent<engine::Image>()->color = engine::Color::FromHex(0xFF5D73);
    Label(w, close->transform, "X", 64.0f)->text = "X";
    close->AddComponent<engine::Button>()->onClick.Subscribe(this, &HouseAdsView::Close);
    card->SetActive(false);
    card_ = card;
}

// Touches no node here, so the card stays up if the layer keeps the ad showing.
void HouseAdsView::Close() {
    if (MobileServices* ms = ServicesSystem::Find(world())) ms->CloseAd();
}

void HouseAdsView::Update() {
    MobileServices* ms = ServicesSystem::Find(world());
    // Without a service layer, default-constructed views stand in, so the code below needs no null
    // checks on ms.
    BannerView banner = ms ? ms->bannerView() : BannerView{};
    AdView ad = ms ? ms->adView() : AdView{};

    // The references are read again on each update and tested, so a destroyed node is skipped.
    if (engine::GameObject* b = banner_.get()) {
        // SetActive is called only on a change. The placement below is set even while the strip is
        // hidden, so it is already right when the strip appears.
        if (b->activeSelf() != banner.visible) b->SetActive(banner.visible);
        bool top = banner.position == BannerAdPosition::Top;
        // Across the whole window, whatever its shape; 150 units high.
        auto* rt = b->GetComponent<engine::RectTransform>();
        // Both anchors and the pivot use the same y, 1 for the top edge and 0 for the bottom, so
        // the strip grows inwards from its edge. The x anchors span 0 to 1, which makes the zero
        // width in sizeDelta mean the full parent width.
        rt->SetAnchors({0.0f, top ? 1.0f : 0.0f}, {1.0f, top ? 1.0f : 0.0f});
        rt->pivot = {0.5f, top ? 1.0f : 0.0f};
        rt->sizeDelta = {0.0f, 150.0f};
        rt->anchoredPosition = {0.0f, 0.0f};
    }
    bool showing = ad.showing != AdKind::None;
    if (engine::GameObject* c = card_.get())
        if (c->activeSelf() != showing) c->SetActive(showing);
    // Comes after the card has been switched off; the texts keep their last values while hidden.
    if (!showing) return;
    // Rounding up keeps 1 on display until the time has really run out: 2.1 seconds shows 3, and
    // only 0 gives "REWARD EARNED". Negative times count as 0.
    int seconds = static_cast<int>(std::ceil(std::max(0.0, ad.secondsLeft)));
    bool rewarded = ad.showing == AdKind::Rewarded;
    if (title_) title_->text = rewarded ? rewardedText : interstitialText;
    if (countdown_)
        countdown_->text = rewarded ? (seconds > 0 ? "REWARD IN " + std::to_string(seconds) + " S"
                                                   : "REWARD EARNED")
                                    : "CLOSES IN " + std::to_string(seconds) + " S";
}

}  // namespace beadline::services
