#pragma once
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "game/data/GameData.h"
#include "game/data/LevelData.h"

namespace engine {
class RenderDevice;
}

namespace beadline {

// What a level picture shows besides the play field and the track.
struct LevelPictureOptions {
    int width = 540;
    int height = 960;
    // The designer's guides: a circle of radius 0.5 at every control point, lines to its two
    // handles and circles of radius 0.1 at them, in the track's colour.
    bool guides = false;
    // Wall outlines and the shooter position.
    bool walls = false;
    // The background painted on the play field; a plain gradient when null.
    const BackgroundDef* background = nullptr;
};

// Draws the level as the game shows it at the start of a run (play field, background, track)
// through `device`, seen by a camera 18 world units across like the game's. The level is built
// in a world of its own, so drawing never touches the game's scene. Null when the level's path
// cannot be built.
std::shared_ptr<engine::Texture> RenderLevelThumbnail(engine::RenderDevice& device,
                                                      const LevelDef& level,
                                                      const LevelPictureOptions& options);

// The same picture, drawn the first time it is read or drawn, in the middle of whatever frame
// that is: the frame's target and clip are put back afterwards, and so are the object ids the
// drawing used, so the game's own objects get the same ids whenever (or whether) the picture is
// drawn. When the path cannot be built, the options' background alone (transparent without
// one). `device` must outlive the picture; level and options are copied.
std::shared_ptr<engine::Texture> LevelThumbnailWhenRead(engine::RenderDevice& device,
                                                        const LevelDef& level,
                                                        const LevelPictureOptions& options);

// LevelThumbnailWhenRead, with the level's objects built now, exactly as RenderLevelThumbnail
// builds them, and gone again before this returns: a run that draws only on demand (headless)
// makes the same objects at the same moment as when it drew the picture at once, so the ids
// its trace names stay put. Null when the path cannot be built.
std::shared_ptr<engine::Texture> DeferLevelThumbnail(engine::RenderDevice& device,
                                                     const LevelDef& level,
                                                     const LevelPictureOptions& options);

// The same on an off-screen software renderer, written as a PNG. False with `error` set.
bool WriteLevelPreview(const LevelDef& level, const std::string& pngPath,
                       const LevelPictureOptions& options, std::string& error);

}  // namespace beadline
