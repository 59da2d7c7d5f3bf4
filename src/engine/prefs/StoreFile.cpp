#include "engine/prefs/StoreFile.h"

#include <ctime>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string AsideName(const std::string& path) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    for (int i = 1; fs::exists(name); ++i)
        name = base + "-" + std::to_string(i);
    return name;
}

}  // namespace

StoreFileOpen OpenOrMoveAside(const std::string& path,
                              const std::function<bool(const std::string&, std::string&)>& open) {
    StoreFileOpen result;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (open(path, result.error)) {
        result.opened = true;
        return result;
    }
    std::string aside = AsideName(path);
    fs::rename(path, aside, ec);
    if (ec && fs::exists(path)) {
        result.moveError = ec.message();
        return result;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    result.movedAside = aside;
    result.opened = open(path, result.retryError);
    return result;
}

}  // namespace engine
