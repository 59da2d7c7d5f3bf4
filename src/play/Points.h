#pragma once
#include "engine/scene/Component.h"

namespace beadline {

// The flags of one control point of a path. The point's first child is its behind handle, the
// second its ahead handle. The record has no behaviour: the path's builder reads and (for the
// one-time fix) writes it.
class Points : public engine::Component {
  public:
    bool isCurvedWitAheadPoint = false;
    bool isCurvedWithBehindPoint = false;
    bool isAutoGenerate = false;
    bool isFixPosition = false;
    float protrusionWhenAutoGenerate = 0.0f;
    // Once the fix has moved this point it stays put, however often the path is rebuilt.
    bool hasFixed = false;
};

}  // namespace beadline
