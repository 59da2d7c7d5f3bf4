/*
 * Builds the panel that announces collected coins, creates the long-lived service components and
 * declares which of their settings the game data may change. RegisterRewardTuning lists the fields
 * by text key with their limits, and BuildServiceManagers applies the tuning to components as it
 * creates them. The achievement list is the one setting with its own converter, which checks the
 * JSON item by item before the component is touched. The panel is independent of the other two and
 * leaves its behaviour to RewardUIController.
 */
#include "game/screens/RewardScreens.h"

#include "engine/scene/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Tuning.h"
#include "game/look/UiKit.h"
#include "screens/AchievementUnlocker.h"
#include "screens/AdDisplayer.h"
#include "screens/DailyRewardController.h"
#include "screens/RatingRequester.h"
#include "screens/RewardUIController.h"
#include "screens/ScoreReporter.h"
#include "screens/ScreenshotSharer.h"
#include "services/HouseAdsView.h"

namespace beadline {

using engine::GameObject;
namespace pal = kit::pal;

// The root is switched off before anything is added, so the controller is not woken while its
// fields are still empty. Rays, gift box and reward share one centre, 80 units above the middle,
// and overlap there, so the order of creation decides which is drawn in front.
GameObject* BuildRewardScreen(engine::World& w, engine::Transform* canvas) {
    GameObject* root = kit::Node(w, "RewardUI", canvas);
    // Built asleep: the screen manager wakes it when a reward is collected.
    root->SetActive(false);
    kit::RT(root)->Stretch();
    kit::Scrim(w, root->transform);

    GameObject* sunburst = kit::Node(w, "Sunburst", root->transform);
    kit::RT(sunburst)->sizeDelta = {1000, 1000};
    kit::RT(sunburst)->anchoredPosition = {0, 80};
    auto* rays = sunburst->AddComponent<engine::Image>();
    rays->sprite = kit::GlowSprite(256);
    rays->color = pal::Gold.WithAlpha(0.55f);
    rays->raycastTarget = false;
    kit::AddPulse(sunburst, 2.4f, 0.08f);

    GameObject* box = kit::Node(w, "GiftBox", root->transform);
    kit::RT(box)->sizeDelta = {340, 340};
    kit::RT(box)->anchoredPosition = {0, 80};
    kit::Panel(w, box->transform, "Wrap", pal::Coral);
    kit::IconImage(w, box->transform, kit::Icon::Gift, pal::Ink, 240.0f);

    GameObject* reward = kit::Node(w, "Reward", root->transform);
    kit::RT(reward)->sizeDelta = {640, 260};
    kit::RT(reward)->anchoredPosition = {0, 80};
    GameObject* coin = kit::Node(w, "Coin", reward->transform);
    kit::Place(coin, {0.0f, 0.5f}, {200, 200}, {40, 0});
    auto* coinImage = coin->AddComponent<engine::Image>();
    coinImage->sprite = kit::CoinSprite(200);
    coinImage->raycastTarget = false;
    engine::Text* amount = kit::Label(w, reward->transform, "RewardText", "0", kit::type::Hero,
                                      pal::Gold, engine::TextAnchor::MiddleLeft);
    kit::RT(amount->gameObject)->Stretch(280, 0, 0, 0);
    kit::Shade(amount);
    // "Reward" pops the amount when the coins are in.
    auto* animator = reward->AddComponent<engine::Animator>();
    // The animator sits on the parent of both the coin and the number, so the two move as one. It
    // rests in "Idle" until "Reward" is triggered; the trigger and state names are plain text, so
    // a misspelt one is not caught when compiling.
    animator->AddState(engine::AnimState::Idle("Idle"));
    animator->AddState(engine::AnimState::Pop("Rewarded", 0.45f, 1.3f));
    animator->defaultState = "Idle";
    animator->AddTransition("Reward", "Rewarded", "", true);

    engine::Text* congrats = kit::Label(w, root->transform, "CongratsText", "YOU GOT COINS!",
                                        kit::type::Heading, pal::Gold);
    // Clear of the game-over screen's "NEW BEST!" badge above it.
    kit::Place(congrats->gameObject, {0.5f, 0.5f}, {960, 140}, {0, 380});
    kit::Shade(congrats);

    kit::ButtonLook look;
    look.text = "OK";
    look.fill = pal::Teal;
    look.size = {420, 150};
    // No click handler is attached here, so the button does nothing until it is bound from
    // outside. Keep its name and its place directly under the root, as it is found that way.
    engine::Button* close = kit::MakeButton(w, root->transform, "Close", look);
    kit::Place(close->gameObject, {0.5f, 0.5f}, look.size, {0, -520});

    // Wired last, once the objects it refers to exist. It takes the gift box as a transform, the
    // number as a text and the rest as whole objects.
    auto* controller = root->AddComponent<RewardUIController>();
    controller->animatedGiftBox = box->transform;
    controller->congratsText = congrats->gameObject;
    controller->sunburst = sunburst;
    controller->reward = reward;
    controller->rewardText = amount;
    return root;
}

// Each component is added first and tuned straight after, so anything it does while being added
// still sees its built-in defaults. The house ads view is the one that takes no tuning.
void BuildServiceManagers(engine::World& w, const Tuning& tuning) {
    auto manager = [&](const char* name) { return w.CreateGameObject(name); };
    tuning.ApplyTo(manager("DailyRewardController")->AddComponent<DailyRewardController>());
    tuning.ApplyTo(manager("AdDisplayer")->AddComponent<AdDisplayer>());
    tuning.ApplyTo(manager("RatingRequester")->AddComponent<RatingRequester>());
    tuning.ApplyTo(manager("ScoreReporter")->AddComponent<ScoreReporter>());
    tuning.ApplyTo(manager("AchievementUnlocker")->AddComponent<AchievementUnlocker>());
    tuning.ApplyTo(manager("ScreenshotSharer")->AddComponent<ScreenshotSharer>());
    // Shows nothing unless the backend's ads are the game's to draw (the desktop's house ads).
    manager("HouseAdsView")->AddComponent<services::HouseAdsView>();
}

namespace {

// Turns a JSON list into achievements, all or nothing: items gather in a local list that replaces
// the component's list only after the last one passes, so a bad item leaves the old list whole.
// The first problem ends the work with its place in err; a score of -5 in the second item gives
// "item 1: scoreToUnlock: expected 0 or more, got -5". An empty list is accepted and clears the
// achievements.
bool ConvertAchievements(AchievementUnlocker* obj, const nlohmann::json& v, std::string& err) {
    if (!v.is_array()) {
        err = "expected a list of {\"achievementName\": text, \"scoreToUnlock\": number}";
        return false;
    }
    std::vector<ScoreAchievement> list;
    for (size_t i = 0; i < v.size(); ++i) {
        const nlohmann::json& item = v[i];
        std::string where = "item " + std::to_string(i) + ": ";
        if (!item.is_object()) {
            err = where + "expected {\"achievementName\": text, \"scoreToUnlock\": number}";
            return false;
        }
        ScoreAchievement a;
        for (auto it = item.begin(); it != item.end(); ++it) {
            std::string e;
            // An unknown key is an error, so a misspelling is reported instead of ignored. The
            // last branch uses the comma operator to fill in the message and still yield false.
            // Because this runs before the check for missing keys, a misspelt "scoreToUnlock" is
            // reported under the name that was typed.
            bool ok =
                it.key() == "achievementName" ? TuningTable::Convert(*it, a.achievementName, e)
                : it.key() == "scoreToUnlock" ? TuningTable::Convert(*it, a.scoreToUnlock, e)
                                              : (e = "unknown key \"" + it.key() + "\"", false);
            if (!ok) {
                err = where + it.key() + ": " + e;
                return false;
            }
        }
        // An achievement without its score would unlock at the first point of every run.
        for (const char* key : {"achievementName", "scoreToUnlock"}) {
            if (!item.contains(key)) {
                err = where + key + ": missing";
                return false;
            }
        }
        if (a.achievementName.empty() || a.achievementName.size() > TuningTable::kMaxTextLength) {
            err = where + "achievementName: expected a name of 1 to " +
                  std::to_string(TuningTable::kMaxTextLength) + " characters";
            return false;
        }
        if (a.scoreToUnlock < 0) {
            err =
                where + "scoreToUnlock: expected 0 or more, got " + std::to_string(a.scoreToUnlock);
            return false;
        }
        list.push_back(std::move(a));
    }
    // With a null obj the value is checked but stored nowhere, so the same function can validate
    // data before any component exists.
    if (obj) obj->achievements = std::move(list);
    return true;
}

}  // namespace

// The strings are the keys the game data uses, so renaming one breaks existing data even when the
// C++ field keeps its name. Numbers carry their lowest and highest accepted value, while switches
// and texts have no range.
void RegisterRewardTuning(TuningRegistry& r) {
    using D = DailyRewardController;
    // The three interval limits are the same span of 366 days in different units: 8784 hours,
    // 527040 minutes or 31622400 seconds. Even the largest fits a 32-bit int.
    r.Add<D>("DailyRewardController")
        .Add("disable", &D::disable)
        .Add("rewardIntervalHours", &D::rewardIntervalHours, 0, 24 * 366)
        .Add("rewardIntervalMinutes", &D::rewardIntervalMinutes, 0, 60 * 24 * 366)
        .Add("rewardIntervalSeconds", &D::rewardIntervalSeconds, 0, 3600 * 24 * 366)
        .Add("minRewardValue", &D::minRewardValue, 0, 1000000)
        .Add("maxRewardValue", &D::maxRewardValue, 0, 1000000);
    using A = AdDisplayer;
    // The enum names are given without values, so their order is what ties them to the
    // enumerators; keep it in step with the enum. The games per interstitial start at 1, so
    // interstitials are turned off with their own switch and not with a count of zero.
    r.Add<A>("AdDisplayer")
        .Add("showBannerAd", &A::showBannerAd)
        .AddEnum("bannerAdPosition", &A::bannerAdPosition, {"Top", "Bottom"})
        .Add("showInterstitialAd", &A::showInterstitialAd)
        .Add("gamesPerInterstitial", &A::gamesPerInterstitial, 1, 1000)
        .Add("showInterstitialDelay", &A::showInterstitialDelay, 0.0f, 60.0f)
        .Add("watchAdToEarnCoins", &A::watchAdToEarnCoins)
        .Add("rewardedCoins", &A::rewardedCoins, 0, 1000000);
    using R = RatingRequester;
    r.Add<R>("RatingRequester")
        .AddEnum("requestMode", &R::requestMode, {"GameBased", "TimeBased"})
        .Add("gamesPlayedAfterInstall", &R::gamesPlayedAfterInstall, 0, 100000)
        .Add("gamesPlayedBetweenRequests", &R::gamesPlayedBetweenRequests, 0, 100000)
        .Add("daysAfterInstall", &R::daysAfterInstall, 0, 3660)
        .Add("daysBetweenRequests", &R::daysBetweenRequests, 0, 3660);
    r.Add<ScoreReporter>("ScoreReporter")
        .Add("disable", &ScoreReporter::disable)
        .Add("leaderboardName", &ScoreReporter::leaderboardName);
    // A list of objects does not fit the plain field overloads, so it goes through
    // ConvertAchievements. The text beside it describes the format to people and has to be changed
    // together with the converter's rules.
    r.Add<AchievementUnlocker>("AchievementUnlocker")
        .Add("disable", &AchievementUnlocker::disable)
        .AddCustom<AchievementUnlocker>(
            "achievements",
            "a list of {\"achievementName\", \"scoreToUnlock\"} (both required; a score "
            "from 0 to 2147483647)",
            ConvertAchievements);
}

}  // namespace beadline
