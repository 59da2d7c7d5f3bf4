/*
 * Gives the shared carousel mechanics the fields and hooks they need to run over the backgrounds.
 * Start copies the templates around the stored index, and Update then turns pointer drags into
 * movement and a release into a snap to the nearest item. Selecting reads the number that set-up
 * wrote into the copy's record, applies it if it differs from the stored index, and then stores
 * it.
 */
#pragma once
#include <vector>

#include "collections/CarouselScroller.h"
#include "state/BackGround.h"

namespace beadline {

// The 3D carousel of the backgrounds: the pictures stand in a row or on a ring in front of
// the carousel camera; the centred one is current and can be chosen or bought.
class BackGroundScroller : public CarouselScroller<BackGroundScroller, BackGround> {
  public:
    using Base = CarouselScroller<BackGroundScroller, BackGround>;
    using ScrollerStyle = Base::ScrollerStyle;
    static BackGroundScroller* Instance() { return instance_.get(); }

    engine::Ref<engine::GameObject> BackGroundScrollerCamera;
    // In Line style an item grows once it is within half this spacing of the centre. With the
    // defaults, one 0.75 away gets 1 - 0.75 / 1.5 = 0.5, so it has scale 1.25 and stands 1.0
    // forward.
    float BackGroundSpace = 3.0f;
    float BackGroundScrollerRadius = 100.0f;
    std::vector<engine::Ref<engine::GameObject>> listbackGround;
    engine::Ref<engine::GameObject> currentbackGround;
    // Set at each release to the item that was current until then; null after set-up. While it
    // equals the current item, RefreshLabels leaves the select, unlock and lock buttons as they
    // are.
    engine::Ref<engine::GameObject> lastCurrentbackGround;
    bool isCurrentbackGroundRotating = false;
    float backGroundAngleSpace = 1.0f;

    void UnlockbackGround() { Unlock(); }
    void SelectbackGround() { Select(); }
    void ShowBackGroundFromCamera() { ShowFromCamera(kCullingMask); }
    engine::GameObject* FindbackGroundNearestToCenter() const { return FindNearestToCenter(); }
    engine::GameObject* FindbackGroundNearestToCenterCircleVer() const {
        return FindNearestToCenterCircleVer();
    }
    void StartRotateCurrentbackGround() { StartRotateCurrent(); }
    void StopRotateCurrentbackGround(bool resetRotation) { StopRotateCurrent(resetRotation); }
    // The spin never ends by itself, and StopRotateCurrent stops only the one recorded in
    // rotateRoutine, so a caller that starts this must stop it.
    engine::Routine CRRotatebackGround(engine::GameObject* item) { return CRRotate(item); }
    engine::Routine CRResetbackGroundRotation(engine::GameObject* item) {
        return CRResetRotation(item);
    }

    void Awake() override { ClaimInstance(instance_); }
    void OnEnable() override {
        if (currentbackGround) StartRotateCurrentbackGround();
    }
    void Start() override { SetUp(); }
    void Update() override { Frame(); }
    void OnDestroy() override {
        if (instance_.get() == this) instance_ = nullptr;
    }

    // --- what the shared mechanics ask of this collection ---
    static constexpr uint32_t kCullingMask = 2048;  // its layer alone
    // RefreshLabels therefore never touches priceImg here; the price text still follows the item.
    static constexpr bool kShowsPriceImage = false;
    // A reference, because SetUp writes the item's position through it and Select reads it back.
    static int& SequenceOf(BackGround& r) { return r.backGroundSequenceNumber; }
    std::vector<engine::Ref<engine::GameObject>>& List() { return listbackGround; }
    // The finders are const and reach the list through this overload.
    const std::vector<engine::Ref<engine::GameObject>>& List() const { return listbackGround; }
    engine::Ref<engine::GameObject>& Current() { return currentbackGround; }
    engine::Ref<engine::GameObject>& LastCurrent() { return lastCurrentbackGround; }
    bool& Rotating() { return isCurrentbackGroundRotating; }
    float& AngleSpace() { return backGroundAngleSpace; }
    float AngleSpace() const { return backGroundAngleSpace; }
    float& Space() { return BackGroundSpace; }
    float& Radius() { return BackGroundScrollerRadius; }
    engine::Ref<engine::GameObject>& CameraObject() { return BackGroundScrollerCamera; }
    std::vector<engine::GameObject*> Templates() const;
    int StoredIndex() const;
    void StoreIndex(int index);
    engine::Vector3 CopyRotation() const { return engine::Vector3{0, 0, 0}; }
    void PrepareCopy(engine::GameObject* copy);
    void PutOnLayer(engine::GameObject* copy);
    void Apply(int index);

  private:
    static inline engine::Ref<BackGroundScroller> instance_;
};

}  // namespace beadline
