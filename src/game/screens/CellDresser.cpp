#include "game/screens/CellDresser.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/look/BuiltinArt.h"
#include "game/look/LevelPreview.h"
#include "game/screens/CollectionCells.h"
#include "play/ObjectPooling.h"
#include "state/BackGroundManager.h"
#include "state/CharacterManager.h"
#include "state/LevelManager.h"

using namespace engine;

namespace {
// The level pictures' size in pixels: a phone screen's shape.
constexpr int kLevelPictureWidth = 270;
constexpr int kLevelPictureHeight = 540;
}  // namespace

namespace beadline::screens {

void CellDresser::Start() {
    if (!data) return;
    World& w = world();
    if (CharacterManager* cm = CharacterManager::Instance())
        for (size_t i = 0; i < cm->characters.size(); ++i) {
            GameObject* t = cm->characters[i].get();
            DressCharacterCell(w, t, i < data->characters.size() ? &data->characters[i] : nullptr,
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

void CellDresser::PaintBalls(GameObject* cell, size_t index) {
    ObjectPooling* pool = ObjectPooling::SharedInstance();
    if (!cell || !pool || index >= pool->poolObject.size()) return;
    const auto& items = pool->poolObject[index].itemsToPool;
    for (int k = 0;
         k < 3 && k < static_cast<int>(items.size()) && k < cell->transform->childCount(); ++k) {
        auto* image = cell->transform->GetChild(k)->gameObject->GetComponent<Image>();
        auto* ball =
            items[k].objectToPool ? items[k].objectToPool->GetComponent<SpriteRenderer>() : nullptr;
        if (image && ball && !image->sprite) image->sprite = ball->sprite;
    }
}

const BackgroundDef* CellDresser::CurrentBackground() const {
    if (data->backgrounds.empty()) return nullptr;
    int index = 0;
    if (BackGroundManager* bm = BackGroundManager::Instance()) index = bm->CurrentBackGroundIndex();
    index = std::clamp(index, 0, static_cast<int>(data->backgrounds.size()) - 1);
    return &data->backgrounds[static_cast<size_t>(index)];
}

void CellDresser::DrawLevelPictures() {
    LevelManager* lm = LevelManager::Instance();
    if (!lm) return;
    Renderer* renderer = world().GetSystem<Renderer>();
    RenderDevice* device = renderer ? renderer->device() : nullptr;
    // A player's screen draws each level's picture the first time the carousel or the grid
    // shows it: the start screen shows none, and drawing them all up front held back the
    // first frame. A run that draws only on demand (headless) builds each picture's objects
    // here as before, so the objects its trace names keep their ids, and draws the picture
    // only if something shows it.
    const bool whenShown = device && !renderer->drawOnDemand();
    for (size_t i = 0; i < lm->levelTests.size(); ++i) {
        LevelTest& entry = lm->levelTests[i];
        if (entry.levelImage || i >= data->levels.size()) continue;
        const BackgroundDef* bg = CurrentBackground();
        std::shared_ptr<Texture> tex;
        LevelPictureOptions options;
        options.width = kLevelPictureWidth;
        options.height = kLevelPictureHeight;
        // The background the field is played on now, not one per level.
        if (bg) options.background = bg;
        if (whenShown)
            tex = LevelThumbnailWhenRead(*device, data->levels[i], options);
        else if (device)
            tex = DeferLevelThumbnail(*device, data->levels[i], options);
        if (!tex && bg) tex = BuiltinArt::Background(bg->style, bg->top, bg->bottom, 135, 270);
        if (tex) entry.levelImage = Sprite::Create(tex);
    }
}

}  // namespace beadline::screens
