#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace beadline {

// `beadline balance`: the bot plays every level at every skill over many seeds, headless and
// in parallel (each run a process of its own), and the results go to a folder:
//   results.json   one record per run (level, skill, seed, outcome, survival, score, coins,
//                  longest combo) and the medians and win rates per level and skill
//   *.png, index.html   the report drawn from it by the plotting script
// Options: --levels FILE,... (default: every level of the game data), --skill NAME,...
// (default novice,casual,expert), --runs N per level and skill (default 20), --jobs J (default
// every core), --max-seconds S (a run that lasts longer is cut, default 600), --seed S (the
// first seed, default 1), --game-data DIR, --set C.F=V (repeatable), --no-plots,
// --plot-script FILE, --out DIR (required).
// Returns 0 when every run played and the report was drawn, 1 on a failed run or report, 2 on
// a bad command line.
int RunBalanceTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// One played run, as the summary line of a headless run gives it.
struct BalanceRun {
    std::string level;  // the level's name
    std::string file;
    std::string skill;
    unsigned long long seed = 0;
    std::string outcome;  // "win", "loss" or "cut" (still playing at the cap)
    double survivalSeconds = 0.0;
    long long score = 0;
    long long coins = 0;
    int longestCombo = 0;
};

// Reads a headless run's standard output into `run`; false when no summary line is there.
bool ParseRunOutput(const std::string& text, BalanceRun& run);

}  // namespace beadline
