#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace beadline::screens {

// Shows a price tag's pill and coin exactly while its number is shown (the carousel hides the
// number of free items).
class PriceTagFollower : public engine::Component {
  public:
    engine::Ref<engine::Text> value;
    engine::Ref<engine::Image> back;
    engine::Ref<engine::GameObject> coin;
    void LateUpdate() override {
        bool shown = value && value->gameObject->activeSelf();
        if (back && back->enabled() != shown) back->SetEnabled(shown);
        if (coin && coin->activeSelf() != shown) coin->SetActive(shown);
    }
};

}  // namespace beadline::screens
