#pragma once
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/World.h"

namespace beadline {

// The game's event trace: one record per game event (name and fields, in the order given).
// Components call Emit with their world at the moment the event happens; whoever wants the
// trace (the headless runner's writer, a test's capture) installs a sink in that world, which
// stamps frame and game time and keeps the lines. Each world has its own sink, so two worlds
// in one process never mix their traces. Without a sink Emit costs one look-up and one test,
// so components call it freely on hot paths. Fields must never carry credentials.
//   Trace::Emit(world(), "Die");
//   Trace::EmitWith(world(), "Shot", [&] { return Trace::Fields{{"ball", id}}; });
class Trace : public engine::WorldSystem {
  public:
    using Fields = nlohmann::ordered_json;
    using Sink = std::function<void(std::string_view ev, const Fields& fields)>;

    static bool Enabled(const engine::World& world) { return SinkOf(world) != nullptr; }
    static void Emit(const engine::World& world, std::string_view ev,
                     const Fields& fields = Fields::object()) {
        if (const Sink* sink = SinkOf(world)) (*sink)(ev, fields);
    }
    // Building the fields costs; pass a maker so a run without a trace skips it.
    template <class Make>
    static void EmitWith(const engine::World& world, std::string_view ev, Make&& make) {
        if (const Sink* sink = SinkOf(world)) (*sink)(ev, make());
    }
    // Installs the world's sink (the first call adds the system); null stops the trace. The
    // sink must not outlive what it writes to: its owner clears it before going away.
    static void SetSink(engine::World& world, Sink sink);

  private:
    static const Sink* SinkOf(const engine::World& world) {
        const Trace* trace = world.GetSystem<Trace>();
        return trace && trace->sink_ ? &trace->sink_ : nullptr;
    }

    Sink sink_;
};

}  // namespace beadline
