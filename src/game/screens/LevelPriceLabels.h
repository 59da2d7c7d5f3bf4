#pragma once
#include <string>

#include "collections/OnClickLevel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "state/Level.h"

namespace beadline::screens {

// Keeps the price on a level cell's markers: the cell is copied from one template, and the
// grid hands each copy its level only after copying.
class LevelPriceLabels : public engine::Component {
  public:
    void OnEnable() override {
        auto* handler = GetComponent<OnClickLevel>();
        if (!handler || !handler->levelData) return;
        for (int i = 0; i < 2 && i < transform->childCount(); ++i)
            if (engine::Transform* price = transform->GetChild(i)->Find("Price"))
                if (auto* t = price->gameObject->GetComponent<engine::Text>())
                    t->text = std::to_string(handler->levelData->price);
        if (engine::Transform* name = transform->Find("Name"))
            if (auto* t = name->gameObject->GetComponent<engine::Text>())
                t->text = handler->levelData->levelName;
    }
};

}  // namespace beadline::screens
