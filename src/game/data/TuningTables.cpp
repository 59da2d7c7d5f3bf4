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

namespace beadline {

static void RegisterAll(TuningRegistry& r) {
    using G = GameManager;
    r.Add("GameManager")
        .Add("targetFrameRate", &G::targetFrameRate)
        .Add("moveBallSpeed", &G::moveBallSpeed)
        .Add("shootBallSpeed", &G::shootBallSpeed)
        .Add("speedUp", &G::speedUp)
        .Add("timeSpeedUp", &G::timeSpeedUp)
        .Add("moveBackSpeed", &G::moveBackSpeed)
        .Add("bombBallExplosionRadius", &G::bombBallExplosionRadius)
        .Add("createBombBallAtComboScore", &G::createBombBallAtComboScore)
        .AddEnum("monetizationOptions", &G::monetizationOptions,
                 {"OnceCombo", "EachCombo", "IncreaseEachCombo"})
        .Add("earnCoinAtComboScore", &G::earnCoinAtComboScore)
        .Add("coinEarned", &G::coinEarned)
        .Add("amountCoinIncrease", &G::amountCoinIncrease)
        .Add("distanceFromCamera", &G::distanceFromCamera)
        .Add("selectShadowColor", &G::selectShadowColor)
        .Add("normalShadowColor", &G::normalShadowColor)
        .Add("selectTextColor", &G::selectTextColor)
        .Add("normalTextColor", &G::normalTextColor)
        .Add("backgroundMessage", &G::backgroundMessage)
        .Add("levelMessage", &G::levelMessage)
        .Add("characterMessage", &G::characterMessage);
    r.Add("CoinManager").Add("initialCoins", &CoinManager::initialCoins);
    // Ball templates: the spacing follows from the sprite, the speeds from the game manager.
    r.Add("BallController").Add("reachDistance", &BallController::reachDistance);
    r.Add("CameraWidthControl").Add("screenWidth", &CameraWidthControl::screenWidth);
    r.Add("CameraController")
        .Add("shakeDuration", &CameraController::shakeDuration)
        .Add("shakeAmount", &CameraController::shakeAmount)
        .Add("decreaseFactor", &CameraController::decreaseFactor);
    using A = AppInfo;
    r.Add("AppInfo")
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
