/*
 * Provides the shared pieces that the screen builders assemble: nodes, buttons, edge shades, modal
 * panels and price markers. Most of the drawing comes from kit, and the helpers here fix the
 * sizes, colours and child names that the screens have in common. They create objects under the
 * given parent and return the part the caller goes on with, so placing buttons, filling panels and
 * hiding them is left to the caller.
 */
#include "game/screens/ScreenParts.h"

#include "engine/scene/World.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

namespace beadline::screens {

using namespace engine;

GameObject* Node(World& w, const std::string& name, Transform* parent) {
    return kit::Node(w, name, parent);
}

RectTransform* RT(GameObject* go) {
    return kit::RT(go);
}

// Subscribes nothing if the button, the manager or the method is null, and hands the button back
// in each case. A caller that chains on the result therefore needs a real button.
Button* Bind(Button* b, UIManager* ui, Op op) {
    if (b && ui && op) b->onClick.Subscribe(ui, op);
    return b;
}

// Sets the look and size but no position, so callers place the button afterwards.
Button* PillButton(World& w, Transform* parent, const std::string& name, const std::string& text,
                   Color fill, Icon icon, Vector2 size, float textSize) {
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
                    float size) {
    kit::ButtonLook look;
    look.fill = fill;
    // The button is taller than wide by half the lip, which leaves room for the raised edge below
    // the round face.
    look.size = {size, size + kit::kLip * 0.5f};
    look.hasIcon = true;
    look.icon = icon;
    look.circle = true;
    return kit::MakeButton(w, parent, name, look);
}

// The anchors span the parent's width, so a width of 0 means full width, while the height is in
// units. The gradient is flipped for the bottom so that its dark end lies at the screen edge.
// These shades reach far into the play field, so they must not catch touches.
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

// Turns root into a full-screen scrim with a titled panel and returns the panel, not root. Content
// goes into the panel, while showing and hiding is done on root, or the scrim would stay behind.
// The cap takes the top 150 units: the first pause row, centred at -270 and 150 high, starts at
// -195 and clears it by 45.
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
    // A plain strip over the lower 60 units squares off the cap's rounded bottom corners, so the
    // colour ends in a straight line across the panel.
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

// Makes one of two markers for a cell: corner matters only for the affordable tag and roundVeil
// only for the veil. Both name their number "Price", which LevelPriceLabels looks up to put in the
// real price, so the name must stay. Neither catches touches, leaving the click to the cell
// beneath.
Image* Marker(World& w, Transform* parent, const std::string& name, bool affordable, int price,
              bool corner, bool roundVeil) {
    GameObject* go = Node(w, name, parent);
    if (affordable) {
        // A gold price tag, along the bottom edge or in the top corner: "you can buy this".
        if (corner) {
            RT(go)->Place({0, 1}, {136, 50}, {8, -8});
            RT(go)->pivot = {0, 1};
        } else {
            // Along the bottom the tag follows the cell's width, 10 units in from each side and 10
            // up from the edge.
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
    // Over a square picture the veil is square too, so no corner of the picture shows past it.
    if (roundVeil) {
        veil->sprite = kit::RoundedSprite(26);
        veil->type = Image::Type::Sliced;
    }
    veil->color = Color(0.02f, 0.03f, 0.1f, 0.66f);
    veil->raycastTarget = false;
    Image* lock = kit::IconImage(w, go->transform, Icon::Lock, pal::Ink.WithAlpha(0.92f), 76);
    RT(lock->gameObject)->anchoredPosition = {0, 26};
    Text* p = kit::Label(w, go->transform, "Price", std::to_string(price), type::Small, pal::Gold);
    RT(p->gameObject)->Place({0.5f, 0.5f}, {200, 50}, {0, -36});
    kit::Shade(p, 0.5f);
    return veil;
}

}  // namespace beadline::screens
