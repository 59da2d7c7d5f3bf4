#pragma once

namespace engine {
class World;
class Transform;
}  // namespace engine

namespace beadline {

class ShareUIController;
class TuningRegistry;

// Builds the share screen under a screen-space canvas, inactive: the preview frame with the
// still picture and the clip, their "nothing here" messages, the toolbar (GIF, PNG, share),
// the status bar with its progress, both logos and the input blocker, all wired to the
// returned controller. Its close button is the root's child "Close" (the screen manager binds
// it).
ShareUIController* BuildShareScreen(engine::World& world, engine::Transform* canvas);

// The tuning tables of the screenshot sharer and the share screen.
void RegisterShareTuning(TuningRegistry& registry);

}  // namespace beadline
