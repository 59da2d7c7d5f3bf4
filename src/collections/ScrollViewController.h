#pragma once
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace beadline {

// The grid of the selection screen: one cell per character, background and level, built once
// before the first frame; a tab shows the cells of its tag and hides the rest. Lives on the
// grid content, whose grandparent is the scroll view.
class ScrollViewController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> coinText;
    engine::Ref<engine::Text> coinComponent;
    // The highlighted cells; they outlive any one grid, each layout overwrites its kind's.
    static inline engine::Ref<engine::GameObject> CurrentSelectChar;
    static inline engine::Ref<engine::GameObject> CurrentSelectBackgr;
    static inline engine::Ref<engine::GameObject> CurrentSelectLevel;
    // A level cell: a root whose one child is the picture, with an image, an OnClickLevel and
    // two children (lock marker, unlock marker).
    engine::Ref<engine::GameObject> imagePrefab;
    engine::Vector2 ballBoardSize{250, 260};
    engine::Vector2 backgroundBoardSize{210, 280};
    engine::Vector2 levelBoardSize{207, 414};

    static inline const std::string kCharacterTag = "Character";
    static inline const std::string kBackGroundTag = "BackGround";
    static inline const std::string kLevelTag = "Level";

    void GridLayoutCharacter();
    void GridLayoutBackGround();
    void GridLayoutLevel();
    void ShowScrollViewByTag(const std::string& tag);
    void ClearScrollViewByTag(const std::string& tag);

    void Start() override;
    void Update() override;

  private:
    void SetCellSize(engine::Vector2 size, bool withSpacing);
};

}  // namespace beadline
