#pragma once
#include <filesystem>
#include <string>

#include "engine/scene/World.h"
#include "game/data/LevelData.h"

namespace beadline {

// Plays one level file as it is edited: twice a second (real time) it looks at the file's
// modification time, and when it changed it reads and checks the file again and puts the new
// level in the play field. A file with faults is reported and the last good level stays.
class LevelWatcher : public engine::WorldSystem {
  public:
    LevelWatcher(std::string file, LevelLimits limits);
    void BeginFrame(engine::World& world) override;
    int reloads() const { return reloads_; }
    // Reads the file again now and, when it is good, swaps the level in. False (with the
    // faults logged) when it is not.
    bool Reload(engine::World& world);

  private:
    std::string file_;
    LevelLimits limits_;
    std::filesystem::file_time_type seen_{};
    double nextLook_ = 0.0;
    int reloads_ = 0;
};

}  // namespace beadline
