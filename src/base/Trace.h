#pragma once
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace beadline {

// The game's event trace: one record per game event (name and fields, in the order given).
// Components call Emit at the moment the event happens; the headless runner installs a sink
// that stamps frame and game time and writes JSON lines. Without a sink Emit costs one test,
// so components call it freely on hot paths. Fields must never carry credentials.
class Trace {
  public:
    using Fields = nlohmann::ordered_json;
    using Sink = std::function<void(std::string_view ev, const Fields& fields)>;

    static bool Enabled() { return static_cast<bool>(sink_); }
    static void Emit(std::string_view ev, const Fields& fields = Fields::object()) {
        if (sink_) sink_(ev, fields);
    }
    // Building the fields costs; pass a maker so a run without a trace skips it.
    template <class Make>
    static void EmitWith(std::string_view ev, Make&& make) {
        if (sink_) sink_(ev, make());
    }
    static void SetSink(Sink sink) { sink_ = std::move(sink); }

  private:
    static inline Sink sink_;
};

}  // namespace beadline
