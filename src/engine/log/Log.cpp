/*
 * Sends each log line either to the one installed sink or, when there is none, to stderr.
 * LogCapture swaps its own sink in for its lifetime and puts the earlier one back, so nested
 * captures must end in reverse order of creation.
 */
#include "engine/log/Log.h"

#include <cstdio>

namespace engine {

namespace {
Log::Sink& CurrentSink() {
    // A function-local static is built on first use, so logging also works while other globals are
    // still being initialised.
    static Log::Sink sink;
    return sink;
}
bool& Quiet() {
    static bool quiet = false;
    return quiet;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Message:
            return "message";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "message";
}

void Log::Write(LogLevel level, std::string_view text) {
    if (CurrentSink()) {
        CurrentSink()(level, text);
        return;
    }
    // Reached only without a sink; warnings and errors are printed even when quiet.
    if (Quiet() && level == LogLevel::Message) return;
    // A string_view need not end in a null character, hence the explicit length.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                 text.data());
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetQuiet(bool quiet) {
    Quiet() = quiet;
}

LogCapture::LogCapture(bool forward) {
    previous_ = Log::SetSink(nullptr);
    Log::Sink prev = previous_;
    // The sink holds a pointer to this object, which is why captures cannot be copied. It also
    // keeps its own copy of the previous sink, leaving previous_ for the destructor to restore.
    Log::SetSink([this, forward, prev](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
        if (forward) {
            if (prev) {
                prev(level, text);
            } else {
                std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level),
                             static_cast<int>(text.size()), text.data());
            }
        }
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& l : lines_)
        n += l.level == level ? 1 : 0;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
