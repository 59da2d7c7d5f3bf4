#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Plain records passed through the mobile-services layer.
namespace beadline::services {

enum class BannerAdPosition { Top = 0, Bottom = 1 };

// Priority of a worker thread (the GIF exporter's).
enum class ThreadPriority { Low, BelowNormal, Normal, AboveNormal, High };

// A player's entry on a leaderboard.
struct ScoreRecord {
    std::string leaderboard;
    std::string player;
    int64_t value = 0;
    int rank = 0;
};

// Pixels handed to the layer (a screenshot to share, a frame for the clip recorder). Rows run
// top to bottom; `pitch` is the byte distance between rows. The layer copies what it keeps, so
// the pixels need only live for the call.
enum class PixelLayout { RGB24, RGBA32 };
struct ImageView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelLayout layout = PixelLayout::RGBA32;

    int bytesPerPixel() const { return layout == PixelLayout::RGB24 ? 3 : 4; }
    // Pixels present, a sane size, and rows long enough for the width.
    bool valid() const {
        return pixels != nullptr && width > 0 && height > 0 && width <= 16384 && height <= 16384 &&
               pitch >= width * bytesPerPixel();
    }
};

// The GIF exporter's settings for one export.
struct GifExportOptions {
    std::string fileName;  // a hint only: the file is given a generated, safe name
    int loop = 0;          // 0 repeats forever, n > 0 repeats n times, < 0 plays once
    int quality = 80;      // 0..100: sets the palette size of each frame
    ThreadPriority priority = ThreadPriority::BelowNormal;
};

// What an upload sends besides the credentials; empty fields are left out of the request.
struct GiphyUploadParams {
    std::string localImagePath;
    std::string sourceImageUrl;
    std::string tags;  // comma-separated
    std::string sourcePostUrl;
};

// A Giphy channel and its key. The key is a secret: it is sent to the service and nowhere
// else (no log line, trace or message shows it).
struct GiphyCredentials {
    std::string username;
    std::string apiKey;
};

// A native alert as the platform presents it.
struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // one or two; the answer is the index of the one pressed
};

// --- what the game draws for the platform ---
// Backends whose platform draws its own ads and screens report nothing showing.

struct BannerView {
    bool visible = false;
    BannerAdPosition position = BannerAdPosition::Bottom;
};

enum class AdKind { None, Interstitial, Rewarded };
struct AdView {
    AdKind showing = AdKind::None;
    double secondsLeft = 0.0;  // until the interstitial closes itself / the reward is earned
    double duration = 0.0;
};

enum class GameServicesScreenKind { None, Leaderboard, Achievements };
struct LeaderboardEntry {
    int rank = 0;
    std::string player;
    int64_t score = 0;
};
struct AchievementEntry {
    std::string name;
    bool unlocked = false;
};
struct GameServicesScreen {
    GameServicesScreenKind showing = GameServicesScreenKind::None;
    std::string leaderboard;
    std::vector<LeaderboardEntry> scores;  // best first
    std::vector<AchievementEntry> achievements;
};

}  // namespace beadline::services
