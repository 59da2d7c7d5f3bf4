#pragma once
#include "collections/OnClickCharacter.h"
#include "state/BackGround.h"

namespace beadline {

// The tap handler of a background cell; it sits on the picture inside the frame, and the
// frame's image colour is the highlight.
class OnClickBackGround : public OnClickCharacter {
  public:
    engine::Ref<BackGround> backgroundData;

    void OnClickChange();
    void Unlock() override;
    void SelectbackGround();
    void ChangeOutLine();
    void ResetOutLine(engine::Color color);

  protected:
    void Awake() override;
    void RefreshMarkers() override;
    // Colours the image on the picture's parent (frame or cell root).
    void SetFrameColor(engine::Color color);
};

}  // namespace beadline
