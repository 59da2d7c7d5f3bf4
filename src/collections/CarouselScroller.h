#pragma once
#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "state/CoinManager.h"
#include "state/ItemUnlock.h"
#include "state/SoundManager.h"

namespace beadline {

// The mechanics shared by the three carousels (levels, backgrounds, characters): items copied
// in a row or on a ring in front of the carousel's camera, dragging, snapping the nearest item
// to the centre, the slow spin of the current item, and the select / unlock / lock buttons.
//
// `Derived` names its own fields (the list, the current item, the camera ...) and supplies the
// collection through a few hooks; see LevelScroller for the full set. Distances are in the
// carousel's local space; Δf, the physics step, paces movement so it does not depend on the
// frame rate.
template <class Derived, class Record>
class CarouselScroller : public engine::Component {
  public:
    enum class ScrollerStyle { Line = 0, Circle = 1 };

    float minScale = 1.0f;
    float maxScale = 1.5f;
    float moveForwardAmount = 2.0f;
    float swipeThresholdX = 5.0f;
    float swipeThresholdY = 30.0f;
    float rotateSpeed = 30.0f;
    float snapTime = 0.3f;
    float resetRotateSpeed = 180.0f;
    ScrollerStyle scrollerStyle = ScrollerStyle::Line;
    float scrollSpeedFactor = 0.25f;
    engine::Vector3 centerPoint{0, 0, 0};
    engine::Vector3 originalScale{1, 1, 1};
    engine::Vector3 originalRotation{0, 0, 0};
    engine::Ref<engine::Text> totalCoins;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Image> priceImg;
    engine::Ref<engine::Button> selectButon;
    engine::Ref<engine::Button> unlockButton;
    engine::Ref<engine::Button> lockButton;
    engine::Color lockColor = engine::Color::black();
    engine::RoutineHandle rotateRoutine;
    engine::Vector3 startPos, endPos;
    float startTime = 0.0f, endTime = 0.0f;
    bool hasMoved = false;
    float currentAngle = 0.0f;

    static constexpr float kTwoPi = 6.2831855f;

    // --- the shared operations (each carousel also offers them under its own names) ---

    void MoveAndScale(engine::GameObject* item, engine::Vector3 moveVector) {
        if (!item) return;
        engine::Transform* t = item->transform;
        engine::Vector3 c = LocalCenter();
        engine::Vector3 p = t->localPosition() + moveVector;
        float d = std::fabs(p.x - c.x);
        float h = Self().Space() * 0.5f;
        if (d < h) {
            float k = 1.0f - d / h;
            t->SetLocalScale(originalScale * engine::Mathf::Lerp(minScale, maxScale, k));
            p.z = c.z + engine::Mathf::Lerp(0.0f, moveForwardAmount, k);
        } else {
            t->SetLocalScale(originalScale * minScale);
            p.z = c.z;
        }
        t->SetLocalPosition(p);
    }

    void MoveAndScaleCircleVer(engine::GameObject* item, engine::Vector3 /*moveVector*/,
                               int index) {
        if (!item) return;
        engine::Transform* t = item->transform;
        engine::Vector3 c = LocalCenter();
        float space = Self().AngleSpace();
        float theta = space * index - currentAngle;
        t->SetLocalPosition(c + engine::Vector3{std::sin(theta), 0.0f, -std::cos(theta)} *
                                    Self().Radius());
        engine::Vector3 toItem = (t->localPosition() - c).normalized();
        float a = std::fabs(engine::Vector3::Angle({0, 0, -1}, toItem) * 0.017453292f);
        float s = minScale;
        if (a < space * 0.5f)
            s = engine::Mathf::Lerp(minScale, maxScale, 1.0f - a / (space * 0.5f));
        t->SetLocalScale(originalScale * s);
    }

    engine::GameObject* FindNearestToCenter() const {
        engine::GameObject* best = nullptr;
        float bestDistance = 0.0f;
        for (const auto& item : Self().List()) {
            if (!item) continue;
            float d = (item->transform->position() - centerPoint).magnitude();
            if (!best || d < bestDistance) {
                best = item.get();
                bestDistance = d;
            }
        }
        return best;
    }

    engine::GameObject* FindNearestToCenterCircleVer() const {
        const auto& list = Self().List();
        if (list.empty()) return nullptr;
        int n = static_cast<int>(list.size());
        int k = engine::Mathf::RoundToInt(currentAngle / Self().AngleSpace());
        if (k < 0) return list[n - 1].get();
        if (k > n - 1) return list[0].get();
        return list[k].get();
    }

    engine::Routine SnapAndRotate(float snapDistance) {
        float a = std::fabs(snapDistance);
        float moved = 0.0f;
        float speed = a / snapTime;
        float sign = a > 0.0f ? snapDistance / a : 0.0f;
        PlaySound(&SoundManager::tick);
        while (std::fabs(moved) < a) {
            float d = sign * speed * FixedStep();
            float r = std::fabs(a - std::fabs(moved));
            d = engine::Mathf::Clamp(d, -r, r);
            for (const auto& item : Self().List())
                MoveAndScale(item.get(), {d, 0, 0});
            moved += d;
            co_await engine::WaitNextFrame();
        }
        FinishSnap();
    }

    // The ring turns toward the nearest item's angle by a share of what is left each step.
    // The step never passes the target, and what is left is measured the short way round, so
    // a ring of any size settles, also across the 0 / 2π seam.
    engine::Routine SnapAndRotateCircleVer() {
        float space = Self().AngleSpace();
        float target = space * static_cast<float>(engine::Mathf::RoundToInt(currentAngle / space));
        PlaySound(&SoundManager::tick);
        for (;;) {
            float left = ShortAngle(target - currentAngle);
            if (std::fabs(left) <= 0.01f) break;
            float step = FixedStep() * (left / snapTime * 10.0f);
            float delta = engine::Mathf::Clamp(step * space, -std::fabs(left), std::fabs(left));
            currentAngle = Wrap(currentAngle + delta);
            const auto& list = Self().List();
            for (size_t i = 0; i < list.size(); ++i)
                MoveAndScaleCircleVer(list[i].get(), {step, 0, 0}, static_cast<int>(i));
            co_await engine::WaitNextFrame();
        }
        FinishSnap();
    }

    // --- wiring for a screen that builds a carousel in code, the same for all three ---

    // The row's spacing (`Line`) or the ring's radius (`Circle`), whichever the style uses.
    void SetSpacing(float spacing) {
        if (scrollerStyle == ScrollerStyle::Circle)
            Self().Radius() = spacing;
        else
            Self().Space() = spacing;
    }
    // The select and unlock buttons call this carousel's own actions.
    void BindButtons() {
        if (selectButon) selectButon->onClick.Subscribe(this, &CarouselScroller::Select);
        if (unlockButton) unlockButton->onClick.Subscribe(this, &CarouselScroller::Unlock);
    }
    void ShowOnItsCamera() { ShowFromCamera(Derived::kCullingMask); }

  protected:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }

    // Destroys an older carousel of the same kind (at the end of the frame) and takes its place.
    void ClaimInstance(engine::Ref<Derived>& instance) {
        if (instance && instance.get() != &Self()) world().Destroy(instance->gameObject);
        instance = &Self();
    }

    // Carousels move a set amount per frame, tuned against the world's starting physics step.
    // A run shortens the live step (and it stays short when the run ends), so reading the live
    // step here made every carousel crawl at 0.4x its speed once a run had been played.
    static float FixedStep() { return engine::Time::kDefaultFixedDeltaTime; }

    // The centre in the carousel's local space, from the world point kept since set-up.
    engine::Vector3 LocalCenter() const { return transform->InverseTransformPoint(centerPoint); }

    static float Wrap(float angle) {
        if (angle > kTwoPi)
            angle -= kTwoPi;
        else if (angle < 0.0f)
            angle += kTwoPi;
        return angle;
    }
    static float ShortAngle(float d) {
        d = std::fmod(d, kTwoPi);
        if (d > kTwoPi * 0.5f) d -= kTwoPi;
        if (d < -kTwoPi * 0.5f) d += kTwoPi;
        return d;
    }

    static void PlaySound(Sound SoundManager::*slot) {
        if (SoundManager* s = SoundManager::Instance()) s->PlaySound(s->*slot, false, true, 1.0f);
    }
    static int Balance() {
        CoinManager* coins = CoinManager::Instance();
        return coins ? coins->Coins() : 0;
    }
    static void Show(const engine::Ref<engine::Button>& b, bool shown) {
        if (b) b->gameObject->SetActive(shown);
    }

    Record* RecordOf(engine::GameObject* item) const {
        return item ? item->GetComponent<Record>() : nullptr;
    }

    // --- set-up, frame, routines ---

    void SetUp() {
        lockColor.a = 0.0f;
        auto templates = Self().Templates();
        int n = static_cast<int>(templates.size());
        int index = ItemUnlock::ClampIndex(Self().StoredIndex(), templates.size());
        centerPoint = transform->TransformPoint(centerPoint);
        if (engine::GameObject* camGo = Self().CameraObject().get())
            if (auto* cam = camGo->template GetComponent<engine::Camera>())
                cam->orthographic = scrollerStyle == ScrollerStyle::Line;
        if (n == 0) return;
        Self().AngleSpace() = kTwoPi / n;
        currentAngle = Self().AngleSpace() * index;
        auto& list = Self().List();
        engine::Vector3 c = LocalCenter();
        for (int i = 0; i < n; ++i) {
            if (!templates[i]) continue;
            engine::GameObject* copy = world().Instantiate(
                templates[i], centerPoint, engine::Quaternion::Euler(Self().CopyRotation()));
            if (!copy) continue;
            Self().PrepareCopy(copy);
            if (Record* r = RecordOf(copy)) Derived::SequenceOf(*r) = i;
            list.emplace_back(copy);
            copy->transform->SetLocalScale(originalScale);
            copy->transform->SetParent(transform, true);
            if (scrollerStyle == ScrollerStyle::Circle) {
                float theta = Self().AngleSpace() * i - currentAngle;
                copy->transform->SetLocalPosition(
                    c + engine::Vector3{std::sin(theta), 0.0f, -std::cos(theta)} * Self().Radius());
            } else {
                copy->transform->SetLocalPosition(
                    copy->transform->localPosition() +
                    engine::Vector3{Self().Space() * (i - index), 0, 0});
            }
            Self().PutOnLayer(copy);
        }
        if (index < static_cast<int>(list.size())) {
            Self().Current() = list[index];
            engine::Transform* t = list[index]->transform;
            t->SetLocalScale(originalScale * maxScale);
            if (scrollerStyle == ScrollerStyle::Line)
                t->SetLocalPosition(t->localPosition() + engine::Vector3{0, 0, moveForwardAmount});
        }
        Self().LastCurrent() = nullptr;
        StartRotateCurrent();
    }

    void Frame() {
        engine::Input* input = world().template GetSystem<engine::Input>();
        if (input && input->pointerPressed()) {
            startPos = engine::Vector3(input->pointerPosition());
            startTime = static_cast<float>(time().now());
            hasMoved = false;
        } else if (input && input->pointerHeld()) {
            Drag(engine::Vector3(input->pointerPosition()), static_cast<float>(time().now()));
        }
        if (input && input->pointerReleased() && hasMoved) Release();
        RefreshLabels();
    }

    void Drag(engine::Vector3 position, float now) {
        endPos = position;
        endTime = now;
        float dx = std::fabs(startPos.x - endPos.x);
        if (dx < swipeThresholdX) return;
        // Samples in one instant (a paused clock) give no speed; wait for time to pass.
        if (endTime <= startTime) return;
        hasMoved = true;
        StopSnap();
        if (Self().Rotating()) StopRotateCurrent(true);
        engine::Vector3 direction =
            startPos.x - endPos.x < 0 ? engine::Vector3{1, 0, 0} : engine::Vector3{-1, 0, 0};
        engine::Vector3 moveVector =
            direction * (dx / (endTime - startTime) / 10.0f) * scrollSpeedFactor * FixedStep();
        currentAngle = Wrap(currentAngle + moveVector.x * Self().AngleSpace() / -5.0f);
        const auto& list = Self().List();
        for (size_t i = 0; i < list.size(); ++i) {
            if (scrollerStyle == ScrollerStyle::Circle)
                MoveAndScaleCircleVer(list[i].get(), moveVector, static_cast<int>(i));
            else
                MoveAndScale(list[i].get(), moveVector);
        }
        startPos = endPos;
        startTime = endTime;
    }

    void Release() {
        Self().LastCurrent() = Self().Current();
        StopSnap();
        if (scrollerStyle == ScrollerStyle::Circle) {
            Self().Current() = FindNearestToCenterCircleVer();
            snapRoutine_ = StartRoutine(SnapAndRotateCircleVer());
        } else {
            Self().Current() = FindNearestToCenter();
            engine::GameObject* current = Self().Current().get();
            float distance =
                current ? LocalCenter().x - current->transform->localPosition().x : 0.0f;
            snapRoutine_ = StartRoutine(SnapAndRotate(distance));
        }
    }

    // One thing moves the row at a time: a finger that takes hold of it, or a later release,
    // ends the snap still running. Two snaps at once each add their whole distance, and the
    // row would come to rest off the centre with the wrong item in the middle.
    void StopSnap() {
        if (snapRoutine_ && IsRoutineRunning(snapRoutine_)) StopRoutine(snapRoutine_);
        snapRoutine_ = {};
    }

    void RefreshLabels() {
        if (totalCoins) totalCoins->text = std::to_string(Balance());
        Record* r = RecordOf(Self().Current().get());
        bool free = !r || r->isFree;
        if (priceText) {
            priceText->gameObject->SetActive(!free);
            if (!free) priceText->text = std::to_string(r->price);
        }
        if (Derived::kShowsPriceImage && priceImg) priceImg->gameObject->SetActive(!free);
        if (Self().Current() == Self().LastCurrent() || !r) return;
        if (r->IsUnlocked()) {
            Show(unlockButton, false);
            Show(lockButton, false);
            Show(selectButon, true);
        } else {
            Show(selectButon, false);
            bool affordable = Balance() >= r->price;
            Show(unlockButton, affordable);
            Show(lockButton, !affordable);
        }
    }

    void FinishSnap() {
        if (Self().Current() != Self().LastCurrent() || !Self().Rotating()) {
            if (rotateRoutine) StopRoutine(rotateRoutine);
            Self().Rotating() = false;
            StartRotateCurrent();
        }
    }

    // A spin belongs to the item it turns, which need not be the current one any more (a
    // release picks the new item before its snap ends): an item whose spin is taken from it
    // turns back to rest, or it would stay turned in the row, showing its side or its back.
    void StartRotateCurrent() {
        bool other = Self().Rotating() && spinning_ && spinning_ != Self().Current();
        if (rotateRoutine) StopRoutine(rotateRoutine);
        Self().Rotating() = false;
        if (other) StartRoutine(CRResetRotation(spinning_));
        spinning_ = Self().Current();
        rotateRoutine = StartRoutine(CRRotate(spinning_));
        Self().Rotating() = true;
    }

    void StopRotateCurrent(bool resetRotation) {
        if (rotateRoutine) StopRoutine(rotateRoutine);
        Self().Rotating() = false;
        if (resetRotation) StartRoutine(CRResetRotation(spinning_ ? spinning_ : Self().Current()));
    }

    engine::Routine CRRotate(engine::Ref<engine::GameObject> item) {
        for (;;) {
            if (item) {
                item->transform->Rotate({0, rotateSpeed * FixedStep(), 0});
                FaceFront(*item->transform);
            }
            co_await engine::WaitNextFrame();
        }
    }

    // The items are flat pictures: one turned past edge-on would show its back, its text
    // mirrored. It turns on from the other edge instead, front first; at edge-on it is a line
    // either way, so the spin reads as one continuous turn that only ever shows the front.
    void FaceFront(engine::Transform& t) const {
        const engine::Vector3 rest =
            engine::Quaternion::Euler(originalRotation) * engine::Vector3::forward();
        if (engine::Vector3::Dot(t.forward(), rest) < 0.0f) t.Rotate({0, 180.0f, 0});
    }

    engine::Routine CRResetRotation(engine::Ref<engine::GameObject> item) {
        if (!item) co_return;
        engine::Vector3 start = item->transform->eulerAngles();
        engine::Vector3 end = originalRotation;
        float t = 0.0f;
        float duration = std::fabs(end.y - start.y) / resetRotateSpeed;
        while (t < duration) {
            t += FixedStep();
            if (item)
                item->transform->SetEulerAngles(engine::Vector3::Lerp(start, end, t / duration));
            co_await engine::WaitNextFrame();
        }
    }

    void Unlock() {
        Record* r = RecordOf(Self().Current().get());
        if (!r || !r->Unlock(false)) return;
        Show(unlockButton, false);
        Show(selectButon, true);
        PlaySound(&SoundManager::unlock);
    }

    void Select() {
        Record* r = RecordOf(Self().Current().get());
        if (!r) return;
        int number = Derived::SequenceOf(*r);
        if (number != Self().StoredIndex()) Self().Apply(number);
        Self().StoreIndex(number);
    }

    engine::Ref<engine::GameObject> spinning_;  // the item the recorded spin turns
    engine::RoutineHandle snapRoutine_;         // the snap moving the items, if one runs

    void ShowFromCamera(uint32_t mask) {
        if (engine::GameObject* camGo = Self().CameraObject().get())
            if (auto* cam = camGo->template GetComponent<engine::Camera>()) cam->cullingMask = mask;
    }
};

}  // namespace beadline
