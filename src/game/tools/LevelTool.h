#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace beadline {

// `beadline level ...`: the designers' tool for level files.
//   beadline level check FILE...            validate; print waypoints, line vertices, length
//   beadline level preview FILE --png OUT   draw the level with its track and guides
// Options: --game-data DIR (the tuning the checks use; default: the game's own data),
// --size WxH (preview size in pixels, default 540x960), --no-guides.
// Returns the exit code: 0 when every file is sound, 1 on bad data, 2 on a bad command line.
int RunLevelTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// Tells when a level file has been saved again, for replaying a level while it is edited.
// Polls the file's modification time and size; a file that is missing or half-written just
// reports no change until it is readable again.
class LevelFileWatcher {
  public:
    explicit LevelFileWatcher(std::string file);
    // True on the first call and whenever the file changed since the last call.
    bool Changed();
    const std::string& file() const { return file_; }

  private:
    std::string file_;
    bool first_ = true;
    int64_t stamp_ = 0;
    uint64_t size_ = 0;
};

}  // namespace beadline
