#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace beadline::screens {

// Shows the game services' own leaderboard or achievement screen while the layer reports one
// open; its close button asks the layer to close it.
class GameServicesPanel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> title;
    std::vector<engine::Ref<engine::Text>> rows;
    std::vector<engine::Ref<engine::Text>> values;

    void Update() override;
    void Close();

  private:
    // The score an achievement asks for, from the game's own list; 0 when it is not there.
    static int Threshold(const std::string& name);
};

}  // namespace beadline::screens
