#pragma once

namespace engine {
class World;
class GameObject;
class Transform;
}  // namespace engine

namespace beadline {

struct Tuning;
class TuningRegistry;

// Builds the reward screen under a screen-space canvas, inactive, with its RewardUIController
// on the returned root and its close button as the root's child "Close" (the screen manager
// binds it). The gift box, the rays, the counter and the congratulation are wired to the
// controller.
engine::GameObject* BuildRewardScreen(engine::World& world, engine::Transform* canvas);

// Creates the long-lived service components, each on its own root that survives scene loads,
// with the game data's tuning: daily reward, ad policy, rating requester, score reporter,
// achievement unlocker, screenshot sharer, and the view that draws the desktop's house ads. A
// reloaded scene calls it again; the copies remove themselves. Call it after the score and coin
// managers are made.
void BuildServiceManagers(engine::World& world, const Tuning& tuning);

// The tuning tables of the daily reward, ads, rating, leaderboard and achievement components.
void RegisterRewardTuning(TuningRegistry& registry);

}  // namespace beadline
