#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace beadline {

// Where a run writes what it has to say: the summary and help on `out`, faults on `err`.
struct GameIo {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
};

// The whole program: `args` is the command line without the program's name. Parses it, builds
// the app loop, the world with its systems and the game scene, runs the frames through the
// engine's app loop (which returns when the run ends on a desktop), then reports. Returns
// the exit code.
int RunGame(const std::vector<std::string>& args, const GameIo& io);

}  // namespace beadline
