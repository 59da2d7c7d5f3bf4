/*
 * Answers for the platform, links and date-time through SDL and Time; SetFixedUtc stores an
 * instant together with the real time at which it was set, and UtcNow, and Now through it, count
 * on from that pair.
 */
#include "engine/app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/time/Time.h"

#ifndef BEADLINE_VERSION
#define BEADLINE_VERSION "0.0.0"
#endif

namespace engine {

App::App(const Time& time) : time_(time), platform_(HostPlatform()) {}

const char* App::Version() {
    return BEADLINE_VERSION;
}

Platform App::HostPlatform() {
    const char* p = SDL_GetPlatform();
    if (std::strcmp(p, "Android") == 0) return Platform::Android;
    if (std::strcmp(p, "iOS") == 0) return Platform::IOS;
    // Desktop systems and the browser end up here.
    return Platform::Other;
}

void App::OpenURL(const std::string& url) {
    // Recorded before the live test, so the list holds links that opened, failed or were just
    // logged.
    openedLinks_.push_back(url);
    if (linksLive_) {
        if (SDL_OpenURL(url.c_str()) != 0)
            Log::Warning("could not open link " + url + ": " + SDL_GetError());
    } else {
        Log::Message("open link: " + url);
    }
}

double App::realtimeSinceStartup() const {
    return time_.realtimeSinceStartup();
}

void App::SetFixedUtc(std::optional<int64_t> unixMicros) {
    fixedUtcMicros_ = unixMicros;
    fixedAtRealtime_ = time_.realtimeSinceStartup();
}

DateTime App::UtcNow() const {
    int64_t micros;
    if (fixedUtcMicros_) {
        // Elapsed real time is in seconds, so 1e6 turns it into microseconds: 2.5 seconds add
        // 2500000.
        micros = *fixedUtcMicros_ +
                 static_cast<int64_t>((time_.realtimeSinceStartup() - fixedAtRealtime_) * 1e6);
    } else {
        micros = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    }
    return DateTime::FromUnixMicros(micros, DateTimeKind::Utc);
}

DateTime App::Now() const {
    return UtcNow().ToLocalTime();
}

}  // namespace engine
