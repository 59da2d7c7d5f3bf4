/*
 * Plays batches of bot-driven games to measure how levels and bot skills balance. The options
 * become a list of jobs, one for each combination of level, skill and seed; the program then
 * starts copies of itself, a limited number at a time, and each plays one headless run and prints
 * its figures to a file. Those files are read back into records kept in job order, whatever order
 * the processes end in. The records are then summarised, written as JSON and handed to a Python
 * script that draws the report. The job's index is the common key: it links the job, its result,
 * its success flag and its output file.
 */
#include "game/tools/Balance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/app/Assets.h"
#include "game/data/LevelData.h"
#include "game/tools/Autoplay.h"
#include "game/tools/CommandLine.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace beadline {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Empty pieces are dropped, so "a,,b," gives a and b, and a text of nothing but commas gives an
// empty list.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    std::stringstream in(text);
    while (std::getline(in, part, ','))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// The value of key=... in a line of key=value words; empty when absent.
std::string Word(const std::string& line, const std::string& key) {
    // The blank before the key makes it match whole words only: "score" must not be found inside
    // "cut_run_score=". In "summary score=12" the needle " score=" is found at 8 in the padded
    // line; adding its length 7 less 1 gives 14, where "12" starts in the unpadded line.
    const std::string needle = " " + key + "=";
    size_t at = (" " + line).find(needle);
    if (at == std::string::npos) return "";
    at += needle.size() - 1;  // the line without the leading blank
    const size_t end = line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Takes its own copy, because sorting would otherwise disturb the caller's order. An even count
// averages the middle two: 1, 2, 3, 10 gives 2.5. An empty list gives 0, so a caller that must
// tell "no data" from 0 has to check first.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Empty or zero defaults are filled in later by RunBalanceTool: no levels means each .json file in
// the data's levels folder, 0 jobs means one per hardware thread, and no plot script means the one
// beside the program.
struct Options {
    std::vector<std::string> levels;
    std::vector<std::string> skills{"novice", "casual", "expert"};
    unsigned long long runs = 20;
    unsigned jobs = 0;
    double maxSeconds = 600.0;
    unsigned long long seed = 1;
    std::string gameData;
    std::vector<std::string> sets;
    std::string out;
    bool plots = true;
    std::string plotScript;
};

// Checks the whole command line before any process is started. On failure `error` holds the
// message and `o` may be partly filled, so it must not be used.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value it takes, so the loop's own step then passes over both words.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " expects a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--no-plots") {
            o.plots = false;
            continue;
        }
        // The one option without a value was dealt with above; from here on a value is fetched
        // before the name is even looked at.
        if (!value(v)) return false;
        if (a == "--levels") {
            o.levels = SplitList(v);
        } else if (a == "--skill") {
            // Replaces the defaults, and a later --skill replaces an earlier one, whereas --set
            // adds up. A custom skill separates its four numbers with slashes, so the comma is
            // free to separate skills.
            o.skills = SplitList(v);
            for (const std::string& s : o.skills) {
                // Parsed only to catch a mistake early. The text itself is kept, since it is
                // passed on to each child process, which takes it on its own command line.
                Autoplay::Skill skill;
                if (!Autoplay::ParseSkill(s, skill, error)) return false;
            }
        } else if (a == "--runs" || a == "--seed") {
            uint64_t n = 0;
            // A seed may be any number that parses, 0 included; only --runs has a range.
            if (!ParseUint64(v, n) || (a == "--runs" && (n == 0 || n > 100000))) {
                error = a + " expects a whole number" + (a == "--runs" ? " from 1 to 100000" : "") +
                        ", got '" + v + "'";
                return false;
            }
            (a == "--runs" ? o.runs : o.seed) = n;
        } else if (a == "--jobs") {
            uint64_t n = 0;
            if (!ParseUint64(v, n) || n == 0 || n > 1024) {
                error = "--jobs expects a whole number from 1 to 1024, got '" + v + "'";
                return false;
            }
            o.jobs = static_cast<unsigned>(n);
        } else if (a == "--max-seconds") {
            double s = 0;
            // Written as !(s > 0.0) rather than s <= 0.0 so that a NaN, which fails each
            // comparison, is refused as well.
            if (!ParseDouble(v, s) || !(s > 0.0) || s > 86400.0) {
                error = "--max-seconds expects a number of seconds above 0, got '" + v + "'";
                return false;
            }
            o.maxSeconds = s;
        } else if (a == "--game-data") {
            o.gameData = v;
        } else if (a == "--set") {
            o.sets.push_back(v);
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--plot-script") {
            o.plotScript = v;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (o.out.empty()) {
        error = "--out DIR is required";
        return false;
    }
    if (o.skills.empty()) {
        error = "--skill names no skill";
        return false;
    }
    return true;
}

// One run for one child process. Its place in the job list also names the run's output file and
// selects its result.
struct Job {
    std::string levelName;
    std::string file;
    std::string skill;
    unsigned long long seed = 0;
};

#ifndef __EMSCRIPTEN__

// Relies on Linux's /proc link to the running program. An empty string means the link could not be
// read, and the caller then gives up.
std::string SelfPath() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

// Starts a program with its arguments as they are (no shell reads them), its standard output
// into `outFile`; returns the process id or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outFile, bool searchPath) {
    // These pointers lead into the strings of `argv`, which must stay unchanged until the spawn
    // call returns. The list has to end in a null pointer, as for any exec call.
    std::vector<char*> cargv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    // The file actions are carried out in the child, so this process's own output streams are left
    // alone. Error output goes to the same name with ".err" added, apart from the standard output
    // that is parsed later.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (outFile + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // The spawn calls return an error number, 0 for success. With `searchPath` a bare program name
    // is looked up on PATH; otherwise the first argument must be a path.
    const int rc = searchPath
                       ? posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ)
                       : posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A file that cannot be opened reads as an empty string; ParseRunOutput finds no summary in that
// and reports failure, so no separate check is needed.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Progress(std::FILE* err, size_t done, size_t total, double elapsed) {
    constexpr int kWidth = 30;
    // Whole-number division rounds down, so the bar fills up only when the last run is done: 7 of
    // 20 gives 30 * 7 / 20 = 10 marks. A total of 0 counts as full and avoids dividing by zero.
    const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
    std::string bar(static_cast<size_t>(filled), '#');
    bar += std::string(static_cast<size_t>(kWidth - filled), '-');
    // Assumes the remaining runs take as long on average as those so far: 10 of 30 done in 40 s is
    // 4 s each, so 80 s are left. Before the first run ends there is nothing to go by and it shows
    // 0.
    const double eta =
        done ? elapsed / static_cast<double>(done) * static_cast<double>(total - done) : 0.0;
    // The carriage return draws over the previous line, and the trailing blanks cover what a
    // longer one left behind.
    std::fprintf(err, "\rbalance [%s] %zu/%zu runs, %.0f s, about %.0f s left   ", bar.c_str(),
                 done, total, elapsed, eta);
    std::fflush(err);
}

#endif

// Used by the native tool only: the browser has no processes to run it.
[[maybe_unused]] json Summaries(const std::vector<BalanceRun>& runs,
                                const std::vector<Job>& order) {
    // Per level and skill, in the order the levels and skills were asked for.
    std::vector<std::pair<std::string, std::string>> keys;
    // A plain search keeps the order of the jobs, which a sorted map would lose. Keys come from
    // the jobs and not the results, so a pair whose runs all failed is still listed, with 0 runs.
    // Level files that share a level name fall into one entry.
    for (const Job& j : order) {
        auto k = std::make_pair(j.levelName, j.skill);
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    }
    json list = json::array();
    for (const auto& [level, skill] : keys) {
        std::vector<double> survival, score, lost;
        int wins = 0, losses = 0, cuts = 0;
        for (const BalanceRun& r : runs) {
            if (r.level != level || r.skill != skill) continue;
            survival.push_back(r.survivalSeconds);
            score.push_back(static_cast<double>(r.score));
            if (r.outcome == "win") ++wins;
            if (r.outcome == "loss") {
                ++losses;
                lost.push_back(r.survivalSeconds);
            }
            if (r.outcome == "cut") ++cuts;
        }
        // Cut runs count in the total, so 12 wins, 6 losses and 2 cuts give a win rate of 0.6. A
        // pair without runs gets a rate of 0 instead of a division by zero.
        const double n = static_cast<double>(survival.size());
        list.push_back({{"level", level},
                        {"skill", skill},
                        {"runs", survival.size()},
                        {"wins", wins},
                        {"losses", losses},
                        {"cut", cuts},
                        {"winRate", n > 0 ? wins / n : 0.0},
                        {"medianSurvivalSeconds", Median(survival)},
                        {"medianScore", Median(score)},
                        // When the runs that are lost are lost: the median of their lengths.
                        {"lossPointSeconds", lost.empty() ? json(nullptr) : json(Median(lost))}});
    }
    return list;
}

}  // namespace

// Reads the figures a child printed. `run` is written only after each needed word has parsed, so a
// false return leaves it as it was.
bool ParseRunOutput(const std::string& text, BalanceRun& run) {
    std::stringstream in(text);
    std::string line, summary, runsLine;
    while (std::getline(in, line)) {
        // rfind with position 0 tests only the start of the line. If such a line occurs more than
        // once, the last one counts.
        if (line.rfind("summary ", 0) == 0) summary = line;
        if (line.rfind("runs=", 0) == 0) runsLine = line;
    }
    if (summary.empty()) return false;
    double seconds = 0;
    int32_t score = 0, combo = 0;
    uint64_t won = 0;
    if (!ParseDouble(Word(summary, "game_seconds"), seconds) ||
        !ParseInt32(Word(summary, "score"), score) ||
        !ParseInt32(Word(summary, "longest_combo"), combo) ||
        !ParseUint64(Word(summary, "won"), won))
        return false;
    // Read as a floating-point number, then cut to a whole one when stored.
    double coins = 0;
    if (!ParseDouble(Word(summary, "coins"), coins)) return false;
    run.survivalSeconds = seconds;
    run.score = score;
    run.coins = static_cast<long long>(coins);
    run.longestCombo = combo;
    // The summary only tells a win from the rest; the word cut_run_score= on the runs line marks a
    // run that was stopped before its end. A win takes precedence over that mark.
    const bool cut = runsLine.find("cut_run_score=") != std::string::npos;
    run.outcome = won ? "win" : (cut ? "cut" : "loss");
    return true;
}

// Returns 2 for a bad command line, 1 for any other failure and 0 when all went well. Failed runs
// do not stop the batch: the others are still played and saved, and the failure shows in the
// return value.
int RunBalanceTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options o;
    std::string error;
    if (!ParseOptions(args, o, error)) {
        std::fprintf(err, "beadline balance: %s\n", error.c_str());
        return 2;
    }
#ifdef __EMSCRIPTEN__
    (void)out;
    std::fprintf(err, "beadline balance: runs processes of its own; not in the browser\n");
    return 1;
#else
    const std::string self = SelfPath();
    if (self.empty()) {
        std::fprintf(err, "beadline balance: cannot find the game's own program\n");
        return 1;
    }
    const std::string data = o.gameData.empty() ? engine::Assets::DefaultRoot() : o.gameData;
    if (o.levels.empty()) {
        std::error_code ec;
        // With the error code a missing folder gives an empty loop instead of an exception, and
        // the check below then reports that there are no level files.
        for (const auto& entry : fs::directory_iterator(fs::path(data) / "levels", ec))
            if (entry.path().extension() == ".json") o.levels.push_back(entry.path().string());
        // A directory is listed in no particular order; sorting keeps job numbers and the order of
        // the results the same from one batch to the next.
        std::sort(o.levels.begin(), o.levels.end());
        if (o.levels.empty()) {
            std::fprintf(err, "beadline balance: no level files under %s/levels\n", data.c_str());
            return 1;
        }
    }
    std::vector<Job> jobs;
    for (const std::string& file : o.levels) {
        // Each level is loaded here for its name and to find a broken file before any run has been
        // started.
        LevelDef def;
        std::vector<std::string> errors;
        if (!LevelData::LoadFile(file, def, errors)) {
            for (const std::string& e : errors)
                std::fprintf(err, "beadline balance: %s\n", e.c_str());
            return 1;
        }
        // Each level and skill gets the same seeds, so their figures compare like with like: a
        // first seed of 1 and 20 runs use seeds 1 to 20 each time. Two levels with three skills
        // then make 120 jobs.
        for (const std::string& skill : o.skills)
            for (unsigned long long i = 0; i < o.runs; ++i)
                jobs.push_back(Job{def.name, file, skill, o.seed + i});
    }
    std::error_code ec;
    fs::create_directories(fs::path(o.out) / "runs", ec);
    if (ec) {
        std::fprintf(err, "beadline balance: cannot make %s: %s\n", o.out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // hardware_concurrency may return 0 when the number is not known, and with no workers the loop
    // below would never start a run.
    const unsigned workers = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());

    // Sized up front and filled by job index, as the children end in any order.
    std::vector<BalanceRun> results(jobs.size());
    std::vector<bool> ok(jobs.size(), false);
    // The children still playing, by process id, each with the index of its job.
    std::map<pid_t, size_t> running;
    size_t next = 0, finished = 0;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto outFile = [&](size_t i) {
        return (fs::path(o.out) / "runs" / ("run-" + std::to_string(i) + ".txt")).string();
    };
    char capText[32];
    std::snprintf(capText, sizeof capText, "%.3f", o.maxSeconds);
    Progress(err, 0, jobs.size(), 0.0);
    // Each pass starts runs until the workers are all busy or no job is left, then waits for one
    // child to end, which frees a place for the next.
    while (finished < jobs.size()) {
        while (next < jobs.size() && running.size() < workers) {
            const Job& j = jobs[next];
            std::vector<std::string> argv{self,
                                          "--headless",
                                          "--autostart",
                                          "--autoplay",
                                          "--runs",
                                          "1",
                                          "--seed",
                                          std::to_string(j.seed),
                                          "--skill",
                                          j.skill,
                                          "--level-file",
                                          j.file,
                                          "--max-seconds",
                                          capText};
            // Passed on only when it was given; otherwise the child finds its data by its own
            // default.
            if (!o.gameData.empty()) argv.insert(argv.end(), {"--game-data", o.gameData});
            for (const std::string& s : o.sets)
                argv.insert(argv.end(), {"--set", s});
            const pid_t pid = Spawn(argv, outFile(next), false);
            if (pid < 0) {
                std::fprintf(err, "\nbeadline balance: cannot start %s\n", self.c_str());
                // A run that could not start counts as finished too, or the outer loop would wait
                // for it forever.
                ++failures;
                ++finished;
            } else {
                running[pid] = next;
            }
            ++next;
        }
        // Nothing is running only if the last starts failed; there is then no child to wait for,
        // and the loop condition ends the batch.
        if (running.empty()) continue;
        int status = 0;
        // The -1 waits for whichever child ends first, so one long run does not hold up the other
        // places.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const size_t i = it->second;
        running.erase(it);
        ++finished;
        BalanceRun& r = results[i];
        r.level = jobs[i].levelName;
        r.file = jobs[i].file;
        r.skill = jobs[i].skill;
        r.seed = jobs[i].seed;
        // The exit status means something only for a child that exited by itself; one ended by a
        // signal counts as failed.
        const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (exited && ParseRunOutput(ReadAll(outFile(i)), r)) {
            ok[i] = true;
            // Only good runs lose their files. The error code keeps a failed removal from
            // throwing, and its value is not looked at.
            fs::remove(outFile(i), ec);
            fs::remove(outFile(i) + ".err", ec);
        } else {
            ++failures;
            std::fprintf(err, "\nbeadline balance: the run of %s, %s, seed %llu failed; see %s\n",
                         r.level.c_str(), r.skill.c_str(), r.seed, (outFile(i) + ".err").c_str());
        }
        Progress(err, finished, jobs.size(), elapsed());
    }
    std::fprintf(err, "\n");
    fs::remove(fs::path(o.out) / "runs", ec);  // only when empty: failed runs keep their logs

    std::vector<BalanceRun> played;
    json runs = json::array();
    // Going by job index puts the runs in the order level, skill, seed. Failed runs are left out
    // here and so also out of the summary's medians and rates.
    for (size_t i = 0; i < results.size(); ++i) {
        if (!ok[i]) continue;
        const BalanceRun& r = results[i];
        played.push_back(r);
        runs.push_back({{"level", r.level},
                        {"file", fs::path(r.file).filename().string()},
                        {"skill", r.skill},
                        {"seed", r.seed},
                        {"outcome", r.outcome},
                        {"won", r.outcome == "win"},
                        {"survivalSeconds", std::round(r.survivalSeconds * 1000.0) / 1000.0},
                        {"score", r.score},
                        {"coins", r.coins},
                        {"longestCombo", r.longestCombo}});
    }
    json skills = json::array();
    for (const std::string& s : o.skills) {
        Autoplay::Skill k;
        // The result needs no check, as ParseOptions has already accepted this same text.
        Autoplay::ParseSkill(s, k, error);
        skills.push_back({{"name", s},
                          {"aimErrorDegrees", k.aimErrorDegrees},
                          {"reactionSeconds", k.reactionSeconds},
                          {"reactionSpread", k.reactionSpread},
                          {"mistakeChance", k.mistakeChance}});
    }
    // runsPerLevelAndSkill is the number asked for; the "runs" count in each summary entry is the
    // number that succeeded, and is lower after failures.
    json doc = {{"maxSeconds", o.maxSeconds},
                {"runsPerLevelAndSkill", o.runs},
                {"firstSeed", o.seed},
                {"sets", o.sets},
                {"skills", skills},
                {"summary", Summaries(played, jobs)},
                {"runs", runs}};
    const std::string jsonPath = (fs::path(o.out) / "results.json").string();
    {
        std::ofstream f(jsonPath, std::ios::binary | std::ios::trunc);
        f << doc.dump(1) << "\n";
        if (!f) {
            std::fprintf(err, "beadline balance: cannot write %s\n", jsonPath.c_str());
            return 1;
        }
    }
    std::fprintf(out, "balance: %zu runs in %.1f s with %u jobs; results in %s\n", played.size(),
                 elapsed(), workers, jsonPath.c_str());
    for (const json& s : doc["summary"])
        std::fprintf(out, "  %-10s %-8s win %5.1f%%  median survival %7.1f s  median score %7.0f\n",
                     s["level"].get<std::string>().c_str(), s["skill"].get<std::string>().c_str(),
                     100.0 * s["winRate"].get<double>(), s["medianSurvivalSeconds"].get<double>(),
                     s["medianScore"].get<double>());
    // The results are saved and printed by now, but a batch with failed runs gets no report.
    if (failures) return 1;
    if (!o.plots) return 0;

    std::string script = o.plotScript;
    if (script.empty()) script = (fs::path(self).parent_path() / "balance-report.py").string();
    if (!fs::exists(script)) {
        std::fprintf(err,
                     "beadline balance: no plotting script at %s (--plot-script, --no-plots)\n",
                     script.c_str());
        return 1;
    }
    const std::string log = (fs::path(o.out) / "report.log").string();
    // The system's own interpreter first: that is where the distribution's matplotlib is (a
    // python3 earlier on the search path may be a private one without it).
    const bool system = fs::exists("/usr/bin/python3");
    // The full path needs no search, the bare name does, hence !system. The script is given the
    // results file and the folder for its report.
    const pid_t pid =
        Spawn({system ? "/usr/bin/python3" : "python3", script, jsonPath, o.out}, log, !system);
    int status = 0;
    // The order matters: a pid of -1 must not reach waitpid, where it would mean any child. The
    // logs are removed only further down, so they are still there to read after a failure.
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status)) {
        std::fprintf(err, "beadline balance: the report was not drawn; see %s and %s.err\n",
                     log.c_str(), log.c_str());
        return 1;
    }
    fs::remove(log, ec);
    fs::remove(log + ".err", ec);
    std::fprintf(out, "balance: report in %s\n", (fs::path(o.out) / "index.html").string().c_str());
    return 0;
#endif
}

}  // namespace beadline
