#pragma once
#include "game/data/GameData.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

// The collection's grid cells: the managers' templates dressed as cells (once), and the level
// cell the grid copies for each level.
namespace beadline::screens {

void DressCharacterCell(engine::World& w, engine::GameObject* t, const CharacterDef* def,
                        int index);
void DressBackgroundFrame(engine::World& w, engine::GameObject* frame, const BackgroundDef* def,
                          int index);
// The level cell: a rim whose colour is the highlight, the picture with its markers, a name.
engine::GameObject* LevelCellTemplate(engine::World& w);

}  // namespace beadline::screens
