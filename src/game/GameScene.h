#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "game/data/GameData.h"

namespace engine {
class AudioClip;
class World;
}  // namespace engine

namespace beadline {

// Pictures and sounds of the game, made once per process from the data: built-in art and
// sound unless a file under assets/ replaces them.
struct GameContent {
    struct CharacterLook {
        std::string name;
        // By colour number: RedBall, GreenBall, YellowBall, BlueBall, PurpleBall; only the
        // colours the data plays with are drawn (ballColors).
        std::vector<std::shared_ptr<engine::Sprite>> balls;
    };
    std::vector<CharacterLook> characters;
    // Colours the game data plays with: the most any level (or the game's tuning) asks for.
    int ballColors = 3;
    std::vector<std::shared_ptr<engine::Sprite>> backgrounds;  // one per background, full field
    std::shared_ptr<engine::Sprite> bomb;
    std::shared_ptr<engine::Sprite> coin;
    std::shared_ptr<engine::Sprite> disc;
    std::vector<std::shared_ptr<engine::AudioClip>> sounds;  // by the sound manager's slot order

    static std::shared_ptr<GameContent> Make(const GameData& data);
};

// How a run of the game scene is set up beyond the data.
struct GameSceneOptions {
    bool autostart = false;  // start a run on the first frame, as the play button would
};

// Objects made with the first load of the scene and kept across reloads: the templates the
// long-lived managers and the pool refer to. They are never active in the scene.
struct GameLibrary {
    std::vector<std::vector<engine::Ref<engine::GameObject>>> ballTemplates;  // per character
    engine::Ref<engine::GameObject> bombTemplate;
    std::vector<engine::Ref<engine::GameObject>> levelTemplates;
    std::vector<engine::Ref<engine::GameObject>> backGroundFrames;
    std::vector<engine::Ref<engine::GameObject>> characterTemplates;
    bool Alive() const;
};

// The game scene: built by code from the data; a restart reloads it.
class GameScene {
  public:
    static constexpr const char* kName = "Game";
    // Registers the builder under kName. The data and content must outlive the world.
    static void Register(engine::World& world, std::shared_ptr<const GameData> data,
                         std::shared_ptr<const GameContent> content, GameSceneOptions options);
    static constexpr const char* kBallTags[5] = {"RedBall", "GreenBall", "YellowBall", "BlueBall",
                                                 "PurpleBall"};
    // Colours the data plays with: the game's colour count and every level's own.
    static int BallColors(const GameData& data);
};

}  // namespace beadline
