#include "base/Trace.h"

namespace beadline {

void Trace::SetSink(engine::World& world, Sink sink) {
    Trace* trace = world.GetSystem<Trace>();
    if (!trace) {
        // A world that never traced needs no system; stopping its trace adds none.
        if (!sink) return;
        trace = world.AddSystem<Trace>();
    }
    trace->sink_ = std::move(sink);
}

}  // namespace beadline
