// The tuning fields of every component that game data may set, by name.
#include "game/data/Tuning.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/ShareScreen.h"
#include "play/BallController.h"
#include "play/CameraController.h"
#include "play/CameraWidthControl.h"
#include "play/GameManager.h"
#include "screens/AppInfo.h"
#include "state/CoinManager.h"
#include "state/PlayOptions.h"

namespace beadline {

// Ranges: what the game can play with. The speeds keep every wait at least a frame long and
// every move finite (a spawn interval below the clock's step, a pull-back that never moves, a
// shot that never lands, an opening that never ends are all refused here); the counts keep
// the game's 32-bit arithmetic far from overflow. The physics limits that depend on several
// values (one frame of pull-back, one step of a shot) are checked on top, with the levels.
static void RegisterAll(TuningRegistry& r) {
    using G = GameManager;
    r.Add<G>("GameManager")
        .Add("targetFrameRate", &G::targetFrameRate, 10, 240)
        .Add("moveBallSpeed", &G::moveBallSpeed, 0.01f, 100.0f)
        .Add("shootBallSpeed", &G::shootBallSpeed, 0.5f, 1000.0f)
        .Add("speedUp", &G::speedUp, 0.01f, 200.0f)
        .Add("timeSpeedUp", &G::timeSpeedUp, 0.0f, 60.0f)
        .Add("moveBackSpeed", &G::moveBackSpeed, 0.1f, 1000.0f)
        .Add("bombBallExplosionRadius", &G::bombBallExplosionRadius, 0.0f, 50.0f)
        .Add("createBombBallAtComboScore", &G::createBombBallAtComboScore, 0, 1000)
        .AddEnum("monetizationOptions", &G::monetizationOptions,
                 {"OnceCombo", "EachCombo", "IncreaseEachCombo"})
        .Add("earnCoinAtComboScore", &G::earnCoinAtComboScore, 0, 1000)
        .Add("coinEarned", &G::coinEarned, 0, 1000000)
        .Add("amountCoinIncrease", &G::amountCoinIncrease, 0, 1000000)
        .Add("colorCount", &G::colorCount, G::kMinColors, G::kMaxColors)
        .Add("goal", &G::goal, 0, 100000)
        .Add("distanceFromCamera", &G::distanceFromCamera, 0.1f, 1000.0f)
        .Add("selectShadowColor", &G::selectShadowColor)
        .Add("normalShadowColor", &G::normalShadowColor)
        .Add("selectTextColor", &G::selectTextColor)
        .Add("normalTextColor", &G::normalTextColor)
        .Add("backgroundMessage", &G::backgroundMessage)
        .Add("levelMessage", &G::levelMessage)
        .Add("characterMessage", &G::characterMessage);
    r.Add<PlayOptions>("PlayOptions")
        .Add("swapBalls", &PlayOptions::swapBalls)
        .Add("fairColors", &PlayOptions::fairColors);
    r.Add<CoinManager>("CoinManager")
        .Add("initialCoins", &CoinManager::initialCoins, 0, 1000000000);
    // Ball templates: the spacing follows from the sprite, the speeds from the game manager.
    r.Add<BallController>("BallController")
        .Add("reachDistance", &BallController::reachDistance, 0.0f, 5.0f);
    r.Add<CameraWidthControl>("CameraWidthControl")
        .Add("screenWidth", &CameraWidthControl::screenWidth, 1.0f, 100000.0f);
    r.Add<CameraController>("CameraController")
        .Add("shakeDuration", &CameraController::shakeDuration, 0.0f, 10.0f)
        .Add("shakeAmount", &CameraController::shakeAmount, 0.0f, 10.0f)
        .Add("decreaseFactor", &CameraController::decreaseFactor, 0.0f, 100.0f);
    using A = AppInfo;
    r.Add<A>("AppInfo")
        .Add("APP_NAME", &A::APP_NAME)
        .Add("APPSTORE_ID", &A::APPSTORE_ID)
        .Add("BUNDLE_ID", &A::BUNDLE_ID)
        .Add("APPSTORE_LINK", &A::APPSTORE_LINK)
        .Add("PLAYSTORE_LINK", &A::PLAYSTORE_LINK)
        .Add("APPSTORE_SHARE_LINK", &A::APPSTORE_SHARE_LINK)
        .Add("PLAYSTORE_SHARE_LINK", &A::PLAYSTORE_SHARE_LINK)
        .Add("APPSTORE_HOMEPAGE", &A::APPSTORE_HOMEPAGE)
        .Add("PLAYSTORE_HOMEPAGE", &A::PLAYSTORE_HOMEPAGE)
        .Add("FACEBOOK_ID", &A::FACEBOOK_ID)
        .Add("TWITTER_NAME", &A::TWITTER_NAME)
        .Add("SUPPORT_EMAIL", &A::SUPPORT_EMAIL)
        .Add("FACEBOOK_LINK", &A::FACEBOOK_LINK)
        .Add("TWITTER_LINK", &A::TWITTER_LINK);
    RegisterRewardTuning(r);
    RegisterShareTuning(r);
}

const TuningRegistry& TuningRegistry::Get() {
    static const TuningRegistry registry = [] {
        TuningRegistry r;
        RegisterAll(r);
        return r;
    }();
    return registry;
}

}  // namespace beadline
