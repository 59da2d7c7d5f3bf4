#pragma once
#include <memory>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace engine {

// Untextured triangles with a colour at each corner, filled by our own code the way SDL's
// software renderer fills them: corners cut to whole pixels as it cuts them, a pixel taken
// when its centre is inside (shared edges by the top-left rule, so a strip of triangles
// covers each pixel once), colours mixed from the corners in 8 bits and rounded down. SDL
// gives every triangle a scratch surface the size of its bounding box; a long thin strip of
// a thousand triangles costs it milliseconds, here it costs the pixels it covers. (Two
// triangles that make an axis-aligned rectangle of one colour SDL fills as a rectangle cut to
// whole pixels, a row and a column short: here they are triangles like any other, so a
// straight stretch of a strip has no gap along its edge.) Pure: it reads only its arguments,
// so it may run on any thread.
class TrianglePicture {
  public:
    // What blending the triangles in order (`indices` by threes into `vertices`, positions in
    // pixels of a target `targetHeight` high, bottom-left origin) onto clear pixels leaves
    // inside `area` (pixels of that target, bottom-left origin; rows of the picture top to
    // bottom), in straight colours: blended over a frame, a pixel one triangle covers
    // changes the frame exactly as that triangle drawn there would; where triangles overlap,
    // their composition is rounded once more. Indices out of range are skipped.
    static std::shared_ptr<Texture> Paint(const std::vector<ScreenVertex>& vertices,
                                          const std::vector<int>& indices, int targetHeight,
                                          const RectInt& area);
};

}  // namespace engine
