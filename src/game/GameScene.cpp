#include "game/GameScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/LevelData.h"
#include "game/look/BuiltinArt.h"
#include "game/look/BuiltinSound.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/Screens.h"
#include "play/BallController.h"
#include "play/CameraController.h"
#include "play/CameraWidthControl.h"
#include "play/GameManager.h"
#include "play/ObjectPooling.h"
#include "play/PlayerController.h"
#include "play/ShooterLooks.h"
#include "screens/AndroidBackButtonHandler.h"
#include "screens/AppInfo.h"
#include "screens/PremiumFeaturesManager.h"
#include "state/BackGroundManager.h"
#include "state/CharacterManager.h"
#include "state/CoinManager.h"
#include "state/LevelManager.h"
#include "state/PlayOptions.h"
#include "state/ScoreManager.h"
#include "state/SoundManager.h"

using namespace engine;

namespace beadline {

namespace {

constexpr int kBackgroundWidth = 540, kBackgroundHeight = 960;

std::shared_ptr<Sprite> SpriteOf(std::shared_ptr<Texture> texture, float pixelsPerUnit,
                                 const std::string& name) {
    auto sprite = Sprite::Create(std::move(texture), pixelsPerUnit);
    if (sprite) sprite->name = name;
    return sprite;
}

}  // namespace

int GameScene::BallColors(const GameData& data) {
    int colors = data.tuning.IntOr("GameManager", "colorCount", GameManager::kMinColors);
    for (const LevelDef& level : data.levels)
        if (level.colorCount) colors = std::max(colors, *level.colorCount);
    return std::clamp(colors, GameManager::kMinColors, GameManager::kMaxColors);
}

std::shared_ptr<GameContent> GameContent::Make(const GameData& data) {
    auto c = std::make_shared<GameContent>();
    const std::string art = data.folder + "/art";
    const float ballPpu = static_cast<float>(BuiltinArt::kBallSize);  // one world unit wide
    // Colours beyond the three every level has are made only when a level plays them, so data
    // without such a level builds the very objects it always did (and plays the same runs).
    c->ballColors = GameScene::BallColors(data);
    for (const CharacterDef& ch : data.characters) {
        CharacterLook look;
        look.name = ch.name;
        for (int i = 0; i < c->ballColors; ++i) {
            std::string name = ch.name + "_" + GameScene::kBallTags[i];
            auto drawn = BuiltinArt::Ball(ch.style, static_cast<BuiltinArt::BallColor>(i));
            auto tex = BuiltinArt::Replaceable(art, name, drawn);
            look.balls.push_back(SpriteOf(tex, ballPpu, name));
            // The drawn balls are lit from a fixed side, so they are shown unturned; a
            // picture from the art folder may not be round and turns with its ball.
            if (look.balls.back()) look.balls.back()->upright = tex == drawn;
        }
        c->characters.push_back(std::move(look));
    }
    for (const BackgroundDef& bg : data.backgrounds) {
        auto tex =
            BuiltinArt::Replaceable(art, bg.name,
                                    BuiltinArt::Background(bg.style, bg.top, bg.bottom,
                                                           kBackgroundWidth, kBackgroundHeight));
        // The play field is 18 units wide: the picture spans it.
        c->backgrounds.push_back(SpriteOf(tex, kBackgroundWidth / 18.0f, bg.name));
    }
    c->bomb = SpriteOf(BuiltinArt::Replaceable(art, "Bomb", BuiltinArt::Bomb()), ballPpu, "Bomb");
    c->coin = SpriteOf(BuiltinArt::Replaceable(art, "Coin", BuiltinArt::Coin()), 128.0f, "Coin");
    c->disc = SpriteOf(BuiltinArt::Disc(64), 64.0f, "Disc");
    const std::string sound = data.folder + "/sound";
    for (const char* slot : SoundManager::kSlotNames)
        c->sounds.push_back(BuiltinSound::Load(sound, slot));
    return c;
}

bool GameLibrary::Alive() const {
    if (!bombTemplate) return false;
    for (const auto& set : ballTemplates)
        for (const auto& t : set)
            if (!t) return false;
    return true;
}

namespace {

// Everything one load of the scene needs, kept by the registered builder.
struct SceneState {
    std::shared_ptr<const GameData> data;
    std::shared_ptr<const GameContent> content;
    GameSceneOptions options;
    GameLibrary library;
};

// Balls draw over the track and the play field; the shooter's pieces are ordered around them.
constexpr int kBallOrder = 10;
// Copies made up front per colour: enough for a long chain and the final rush; more grow on
// demand.
constexpr int kBallsPerColour = 80;
// A little smaller than half the spacing, so that neighbours on the path do not touch.
constexpr float kBallColliderRadius = 0.48f;

// Chain, shot and bomb balls are kinematic trigger spheres: the game moves them, the
// physics only reports their contacts.
BallController* MakeBall(SceneState& s, GameObject* ball) {
    auto* col = ball->AddComponent<SphereCollider>();
    col->isTrigger = true;
    col->radius = kBallColliderRadius;
    auto* body = ball->AddComponent<Rigidbody>();
    body->isKinematic = true;
    auto* bc = ball->AddComponent<BallController>();
    s.data->tuning.ApplyTo(bc);
    bc->ballRigidbody = body;
    return bc;
}

GameObject* KeptTemplate(World& w, const std::string& name) {
    GameObject* t = w.CreateTemplate(name);
    w.DontDestroyOnLoad(t);
    return t;
}

void BuildLibrary(World& w, SceneState& s) {
    GameLibrary& lib = s.library;
    lib = GameLibrary{};
    for (size_t c = 0; c < s.content->characters.size(); ++c) {
        const auto& look = s.content->characters[c];
        std::vector<Ref<GameObject>> set;
        for (size_t i = 0; i < look.balls.size(); ++i) {
            GameObject* ball = KeptTemplate(w, look.name + " " + GameScene::kBallTags[i]);
            ball->SetTag(GameScene::kBallTags[i]);
            auto* r = ball->AddComponent<SpriteRenderer>();
            r->sprite = look.balls[i];
            r->sortingOrder = kBallOrder;
            MakeBall(s, ball);
            set.emplace_back(ball);
        }
        lib.ballTemplates.push_back(std::move(set));
        GameObject* ch = KeptTemplate(w, look.name);
        lib.characterTemplates.emplace_back(ch);
    }
    for (size_t i = 0; i < s.data->levels.size(); ++i) {
        GameObject* level = LevelData::Build(w, s.data->levels[i], static_cast<int>(i), true);
        if (!level) continue;
        w.DontDestroyOnLoad(level);
        lib.levelTemplates.emplace_back(level);
    }
    GameObject* bomb = KeptTemplate(w, "Bomb Ball");
    auto* br = bomb->AddComponent<SpriteRenderer>();
    br->sprite = s.content->bomb;
    br->sortingOrder = kBallOrder;
    MakeBall(s, bomb)->isBoomBall = true;
    lib.bombTemplate = bomb;

    // Background frames: a grid cell whose first child is the picture (an image widget).
    for (size_t b = 0; b < s.content->backgrounds.size(); ++b) {
        GameObject* frame = KeptTemplate(w, s.data->backgrounds[b].name + " Frame");
        frame->AddComponent<RectTransform>();
        GameObject* pic = w.CreateGameObject(s.data->backgrounds[b].name, frame->transform);
        pic->AddComponent<RectTransform>();
        pic->AddComponent<Image>()->sprite = s.content->backgrounds[b];
        lib.backGroundFrames.emplace_back(frame);
    }
}

void BuildManagers(World& w, SceneState& s) {
    const Tuning& tuning = s.data->tuning;
    // Each long-lived manager on its own root object: the first instance keeps its object
    // across loads, a reloaded copy removes itself.
    auto manager = [&](const char* name) { return w.CreateGameObject(name); };

    tuning.ApplyTo(manager("ScoreManager")->AddComponent<ScoreManager>());
    tuning.ApplyTo(manager("CoinManager")->AddComponent<CoinManager>());

    auto* lm = manager("LevelManager")->AddComponent<LevelManager>();
    for (const auto& level : s.library.levelTemplates) {
        lm->Levels.push_back(level);
        lm->levelTests.push_back(LevelTest{level, nullptr});
    }
    auto* bm = manager("BackGroundManager")->AddComponent<BackGroundManager>();
    bm->backGroundFrame = s.library.backGroundFrames;
    auto* cm = manager("CharacterManager")->AddComponent<CharacterManager>();
    cm->characters = s.library.characterTemplates;

    GameObject* soundGo = manager("SoundManager");
    auto* sm = soundGo->AddComponent<SoundManager>();
    tuning.ApplyTo(sm);
    for (size_t i = 0; i < SoundManager::kSlotCount && i < s.content->sounds.size(); ++i)
        sm->Slot(SoundManager::kSlotNames[i])->clip = s.content->sounds[i];
    auto source = [&](const char* name) {
        auto* src = w.CreateGameObject(name, soundGo->transform)->AddComponent<AudioSource>();
        src->playOnAwake = false;
        return src;
    };
    sm->bgmSource = source("Music");
    sm->sfxSource = source("Effects");
    sm->specialSfxSource = source("Special Effects");

    tuning.ApplyTo(manager("PlayOptions")->AddComponent<PlayOptions>());
    tuning.ApplyTo(manager("AppInfo")->AddComponent<AppInfo>());
    tuning.ApplyTo(manager("PremiumFeaturesManager")->AddComponent<PremiumFeaturesManager>());
    manager("AndroidBackButtonHandler")->AddComponent<AndroidBackButtonHandler>();
    BuildServiceManagers(w, tuning);
}

void BuildPlayField(World& w, SceneState& s) {
    const Tuning& tuning = s.data->tuning;
    GameObject* camGo = w.CreateGameObject("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 16.0f;
    cam->backgroundColor = Color::FromHex(0x0E1224);
    auto* width = camGo->AddComponent<CameraWidthControl>();
    tuning.ApplyTo(width);
    width->cam = cam;
    tuning.ApplyTo(camGo->AddComponent<CameraController>());

    GameObject* planePosition = w.CreateGameObject("Plane Position");

    GameObject* playerGo = w.CreateGameObject("Player");
    auto* player = playerGo->AddComponent<PlayerController>();
    tuning.ApplyTo(player);
    player->boom = s.library.bombTemplate;
    player->planePosition = planePosition->transform;
    player->layer = Layers::AllMask & ~Layers::Mask(Layers::IgnoreRaycast);

    // Aim line, marker, trail, floating score text and the shared effects.
    ShooterLooks::Build(w, *player, kBallOrder);

    auto* pool = w.CreateGameObject("ObjectPooling")->AddComponent<ObjectPooling>();
    tuning.ApplyTo(pool);
    for (const auto& set : s.library.ballTemplates) {
        PoolObject package;
        for (const auto& t : set)
            package.itemsToPool.push_back(ObjectPoolItem{t, true, kBallsPerColour});
        pool->poolObject.push_back(std::move(package));
    }

    // The screens come before the game manager: the screen manager's start step must run
    // first, or the start screen would cover a restarted run.
    ScreenRefs screens;
    BuildScreens(w, *s.data, screens);

    auto* gm = w.CreateGameObject("GameManager")->AddComponent<GameManager>();
    tuning.ApplyTo(gm);
    gm->playerController = player;
    gm->mainCanvas = screens.canvas;
}

}  // namespace

void GameScene::Register(World& world, std::shared_ptr<const GameData> data,
                         std::shared_ptr<const GameContent> content, GameSceneOptions options) {
    auto state = std::make_shared<SceneState>();
    state->data = std::move(data);
    state->content = std::move(content);
    state->options = options;
    world.RegisterScene(kName, [state](World& w) {
        if (!state->library.Alive()) BuildLibrary(w, *state);
        // Creation order is Start order: managers first, then the play field.
        BuildManagers(w, *state);
        BuildPlayField(w, *state);
        if (state->options.autostart) GameManager::isRestart = true;
    });
}

}  // namespace beadline
