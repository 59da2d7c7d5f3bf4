#pragma once
#include "collections/OnClickBackGround.h"
#include "state/Level.h"

namespace beadline {

// The tap handler of a level cell. Its record is the level template's own, so unlock state is
// read and written under the name the data gives.
class OnClickLevel : public OnClickBackGround {
  public:
    engine::Ref<Level> levelData;

    void OnClickChange();
    void Unlock() override;
    void SelectLevel();
    void ChangeOutLine();
    void ResetOutLine(engine::Color color);

  protected:
    void RefreshMarkers() override;
};

}  // namespace beadline
