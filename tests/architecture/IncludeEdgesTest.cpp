// Holds the source tree to the table of allowed edges in docs/architecture.md: every
// #include "..." under src/ must stay inside its own folder or reach one its row allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = BEADLINE_SOURCE_DIR;

std::string Trim(std::string s) {
    const char* blank = " \t`";
    s.erase(0, s.find_first_not_of(blank));
    s.erase(s.find_last_not_of(blank) + 1);
    return s;
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line.substr(1));
    while (std::getline(in, cell, '|'))
        cells.push_back(Trim(cell));
    return cells;
}

// folder -> the folders it may include, from the table headed "| folder | may include |".
std::map<std::string, std::set<std::string>> ReadTable(std::string& error) {
    std::map<std::string, std::set<std::string>> table;
    std::ifstream in(kSource / "docs/architecture.md");
    if (!in) {
        error = "docs/architecture.md cannot be read";
        return table;
    }
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (!inTable) {
            inTable = line.rfind("| folder | may include |", 0) == 0;
            continue;
        }
        if (line.empty() || line[0] != '|') break;
        std::vector<std::string> cells = Cells(line);
        if (cells.empty() || cells[0].empty() || cells[0].find("---") != std::string::npos)
            continue;
        std::set<std::string>& allowed = table[cells[0]];
        if (cells.size() < 2) continue;
        std::istringstream list(cells[1]);
        std::string name;
        while (std::getline(list, name, ','))
            if (!Trim(name).empty()) allowed.insert(Trim(name));
    }
    if (table.empty()) error = "docs/architecture.md has no table headed | folder | may include |";
    return table;
}

// The row of a path under src/: the longest folder of the table that holds it.
std::string RowOf(const std::map<std::string, std::set<std::string>>& table,
                  const std::string& path) {
    std::string best;
    for (const auto& [folder, allowed] : table)
        if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
    return best;
}

TEST(IncludeEdges, EveryIncludeUnderSrcIsAnEdgeTheTableAllows) {
    std::string error;
    auto table = ReadTable(error);
    ASSERT_TRUE(error.empty()) << error;
    // Every folder the table names as a target is a row of its own.
    for (const auto& [folder, allowed] : table)
        for (const std::string& target : allowed)
            EXPECT_TRUE(table.count(target))
                << folder << " may include '" << target << "', which is not a row of the table";

    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> faults;
    int files = 0, edges = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string path = fs::relative(entry.path(), kSource / "src").generic_string();
        const std::string from = RowOf(table, path);
        ++files;
        if (from.empty()) {
            faults.push_back("src/" + path + " is in no folder of the table");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1].str();
            const std::string to = RowOf(table, target);
            ++edges;
            if (to.empty()) {
                // A quoted include of something outside src/ (a library's own header).
                if (!fs::exists(kSource / "src" / target)) continue;
                faults.push_back("src/" + path + ":" + std::to_string(number) + " includes " +
                                 target + ", which is in no folder of the table");
                continue;
            }
            if (to == from || table.at(from).count(to)) continue;
            faults.push_back("src/" + path + ":" + std::to_string(number) + " includes " + target +
                             ": " + from + " may not include " + to);
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_GT(edges, 500);
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

// The services serve any game: whatever the table says, they reach no game folder.
TEST(IncludeEdges, ServicesIncludeNoGameFolder) {
    std::string error;
    auto table = ReadTable(error);
    ASSERT_TRUE(error.empty()) << error;
    const std::set<std::string> below = {"engine", "base", "services"};
    for (const auto& [folder, allowed] : table) {
        if (folder != "services" && folder.rfind("services/", 0) != 0) continue;
        for (const std::string& target : allowed)
            if (!below.count(target) && target.rfind("services", 0) != 0)
                ADD_FAILURE() << folder << " may include " << target;
    }
    EXPECT_TRUE(table.count("services"));
}

}  // namespace
