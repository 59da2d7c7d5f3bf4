/*
 * Plays the reward animation as one coroutine and pays its coins at most once. CRReward notes the
 * amount as unpaid, shakes and bursts the box, counts up and then calls Credit; if the component
 * is disabled or destroyed earlier, that path calls the same Credit. While isRewarding is set,
 * Reward and Close do nothing.
 */
#include "screens/RewardUIController.h"

#include <string>

#include "base/Trace.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Animator.h"
#include "state/CoinManager.h"
#include "state/SoundManager.h"

namespace beadline {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

void Play(Sound SoundManager::*slot) {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySound(s->*slot);
}

}  // namespace

void RewardUIController::Reward(int rewardValue) {
    if (isRewarding) return;
    StartRoutine(CRReward(rewardValue));
}

void RewardUIController::Close() {
    if (isRewarding) return;
    gameObject->SetActive(false);
}

void RewardUIController::Credit() {
    if (credited_) return;
    // Set before the coins are added, so a call that comes back here during AddCoins pays nothing
    // more.
    credited_ = true;
    Trace::Emit(world(), "RewardCredited", {{"coins", pending_}});
    if (CoinManager* coins = CoinManager::Instance()) coins->AddCoins(pending_);
}

void RewardUIController::OnDisable() {
    // The player was promised these coins (and the daily timer is already reset): a restart or
    // quit in the middle of the animation still pays them, once. The animation's later steps
    // are abandoned so that a reopened screen starts from idle.
    Credit();
    StopAllRoutines();
    // The stopped routine never reaches its own last line; without this, Reward and Close would go
    // on refusing.
    isRewarding = false;
}

void RewardUIController::OnDestroy() {
    // Pays nothing when OnDisable has already done so.
    Credit();
}

engine::Routine RewardUIController::CRReward(int rewardValue) {
    isRewarding = true;
    pending_ = rewardValue;
    credited_ = false;
    SetActive(congratsText, false);
    SetActive(reward, false);
    SetActive(sunburst, false);
    if (animatedGiftBox) animatedGiftBox->gameObject->SetActive(true);

    engine::Random& random = world().cosmeticRandom();
    double start = time().now();
    // About 29 random poses, one per 0.07 seconds for 2 seconds. The box is looked up again each
    // time, since it may be gone after a wait.
    while (time().now() - start < 2.0) {
        if (engine::Transform* box = animatedGiftBox.get()) {
            box->SetLocalRotation(
                engine::Quaternion::Euler(0.0f, 0.0f, random.Range(-10.0f, 10.0f)));
            float x = random.Range(0.9f, 1.3f);
            float y = random.Range(0.9f, 1.3f);
            float z = random.Range(0.9f, 1.3f);
            box->SetLocalScale({x, y, z});
        }
        co_await engine::WaitSeconds(0.07);
    }

    start = time().now();
    engine::Vector3 from = animatedGiftBox ? animatedGiftBox->localScale() : engine::Vector3::one();
    while (time().now() - start < 0.15) {
        // The loop ends at 0.15 seconds, so t stays below 0.75 and a box starting at scale 1
        // reaches about 15 before it is hidden.
        float t = static_cast<float>((time().now() - start) / 0.2);
        if (engine::Transform* box = animatedGiftBox.get())
            box->SetLocalScale(engine::Vector3::Lerp(from, engine::Vector3::one() * 20.0f, t));
        co_await engine::WaitNextFrame();
    }

    if (animatedGiftBox) animatedGiftBox->gameObject->SetActive(false);
    SetActive(reward, true);

    // 100 coins take about 3 seconds or more. A value below 1 skips the count and leaves the text
    // as it was.
    for (int i = 1; i <= rewardValue; ++i) {
        if (rewardText) rewardText->text = std::to_string(i);
        Play(&SoundManager::tick);
        co_await engine::WaitSeconds(0.03);
    }

    Credit();
    co_await engine::WaitSeconds(0.2);

    Play(&SoundManager::rewarded);
    SetActive(congratsText, true);
    SetActive(sunburst, true);
    if (reward)
        if (auto* animator = reward->GetComponent<engine::Animator>())
            animator->SetTrigger("Reward");

    co_await engine::WaitSeconds(3.0);
    isRewarding = false;
}

}  // namespace beadline
