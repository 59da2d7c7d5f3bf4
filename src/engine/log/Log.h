#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Message, Warning, Error };

// Process-wide log: one line per entry on stderr. A sink can be installed to capture lines
// (tests) or to mirror warnings into a run's trace; the previous sink is restored by the guard.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Message(std::string_view text) { Write(LogLevel::Message, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the sink; returns the previous one. An empty sink writes to stderr.
    static Sink SetSink(Sink sink);
    // Lines of at most this level are not written to stderr (sinks still get them).
    static void SetQuiet(bool quiet);

    static const char* LevelName(LogLevel level);
};

// Captures log lines for the guard's lifetime, and still forwards them to the previous sink
// when `forward` is set.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    int Count(LogLevel level) const;
    bool Contains(std::string_view fragment) const;

  private:
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace engine
