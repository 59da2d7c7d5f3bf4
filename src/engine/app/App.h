#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/DateTime.h"

namespace engine {

class Time;

enum class Platform { Android, IOS, Other };

// Application services: open a link, version, platform, quit, real time, local date-time.
// Tests can fix the clock and the platform and capture opened links.
class App {
  public:
    explicit App(const Time& time);

    static const char* Version();
    static Platform HostPlatform();

    Platform platform() const { return platform_; }
    void SetPlatform(Platform p) { platform_ = p; }

    // Opens a link in the system's browser or store app (SDL) when links are live; otherwise
    // (headless runs, tests) records it and writes one log line.
    void OpenURL(const std::string& url);
    void SetLinksLive(bool live) { linksLive_ = live; }
    const std::vector<std::string>& openedLinks() const { return openedLinks_; }

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // The player was called away: the window lost focus or was minimised, the app went to the
    // background, the page was hidden. Each platform's loop calls this; the game pauses a run
    // in progress when the count moves. Only a count, so a burst of such events pauses once
    // and a game that is already paused stays so.
    void RequestPause() { ++pauseRequests_; }
    uint64_t pauseRequests() const { return pauseRequests_; }

    double realtimeSinceStartup() const;

    // Local wall-clock date-time (kind Local) and universal time.
    DateTime Now() const;
    DateTime UtcNow() const;
    // Fixes the clock at a UTC instant (microseconds since 1970); nullopt returns to the
    // system clock. A fixed clock advances with the world's real time.
    void SetFixedUtc(std::optional<int64_t> unixMicros);

  private:
    const Time& time_;
    Platform platform_;
    bool linksLive_ = false;
    bool quitRequested_ = false;
    uint64_t pauseRequests_ = 0;
    std::vector<std::string> openedLinks_;
    std::optional<int64_t> fixedUtcMicros_;
    double fixedAtRealtime_ = 0.0;
};

}  // namespace engine
