/*
 * Binds the shared carousel mechanics to levels by passing this class as the base's own template
 * argument, so the base can reach the accessors here without virtual calls. The level-named
 * methods forward to the base, while most accessors return references to the fields declared here,
 * so the state lives in this class and is worked on in place. Awake claims the single instance,
 * Start sets the carousel up and Update runs it each frame.
 */
#pragma once
#include <vector>

#include "collections/CarouselScroller.h"
#include "state/Level.h"

namespace beadline {

// The 3D carousel of the levels: each level's play field stands in a row or on a ring in
// front of the carousel camera; the centred one is current and can be chosen or bought.
class LevelScroller : public CarouselScroller<LevelScroller, Level> {
  public:
    using Base = CarouselScroller<LevelScroller, Level>;
    using ScrollerStyle = Base::ScrollerStyle;
    // Null until an instance has claimed the slot and again after that instance is destroyed, so
    // callers must check it.
    static LevelScroller* Instance() { return instance_.get(); }

    engine::Ref<engine::GameObject> LevelScrollerCamera;
    float levelSpace = 3.0f;
    float LevelScrollerRadius = 100.0f;
    std::vector<engine::Ref<engine::GameObject>> listLevel;
    engine::Ref<engine::GameObject> currentLevel;
    engine::Ref<engine::GameObject> lastCurrentLevel;
    bool isCurrentLevelRotating = false;
    float levelAngleSpace = 1.0f;

    void UnlockLevel() { Unlock(); }
    void SelectLevel() { Select(); }
    // The mask 1024 is 1 << 10, a single set bit, so it selects one layer.
    void ShowLevelFromCamera() { ShowFromCamera(kCullingMask); }
    engine::GameObject* FindLevelNearestToCenter() const { return FindNearestToCenter(); }
    engine::GameObject* FindLevelNearestToCenterCircleVer() const {
        return FindNearestToCenterCircleVer();
    }
    void StartRotateCurrentLevel() { StartRotateCurrent(); }
    void StopRotateCurrentLevel(bool resetRotation) { StopRotateCurrent(resetRotation); }
    engine::Routine CRRotateLevel(engine::GameObject* item) { return CRRotate(item); }
    engine::Routine CRResetLevelRotation(engine::GameObject* item) { return CRResetRotation(item); }

    void Awake() override { ClaimInstance(instance_); }
    // The spin is started again when the carousel is re-enabled with a level already current; with
    // none there is nothing to turn.
    void OnEnable() override {
        if (currentLevel) StartRotateCurrentLevel();
    }
    void Start() override { SetUp(); }
    void Update() override { Frame(); }
    // The comparison keeps a second scroller, on its way out, from clearing a slot that another
    // one holds.
    void OnDestroy() override {
        if (instance_.get() == this) instance_ = nullptr;
    }

    // --- what the shared mechanics ask of this collection ---
    static constexpr uint32_t kCullingMask = 1024;  // its layer alone
    static constexpr bool kShowsPriceImage = false;
    // Returned by reference so that the number can be written into the record as well as read.
    static int& SequenceOf(Level& r) { return r.levelSequenceNumber; }
    std::vector<engine::Ref<engine::GameObject>>& List() { return listLevel; }
    const std::vector<engine::Ref<engine::GameObject>>& List() const { return listLevel; }
    engine::Ref<engine::GameObject>& Current() { return currentLevel; }
    engine::Ref<engine::GameObject>& LastCurrent() { return lastCurrentLevel; }
    bool& Rotating() { return isCurrentLevelRotating; }
    float& AngleSpace() { return levelAngleSpace; }
    float AngleSpace() const { return levelAngleSpace; }
    float& Space() { return levelSpace; }
    float& Radius() { return LevelScrollerRadius; }
    engine::Ref<engine::GameObject>& CameraObject() { return LevelScrollerCamera; }
    std::vector<engine::GameObject*> Templates() const;
    int StoredIndex() const;
    void StoreIndex(int index);
    // Drops the tilt about x and keeps the other two angles: an original rotation of (30, 90, 5)
    // gives (0, 90, 5).
    engine::Vector3 CopyRotation() const { return {0, originalRotation.y, originalRotation.z}; }
    void PrepareCopy(engine::GameObject* copy);
    void PutOnLayer(engine::GameObject* copy);
    void Apply(int index);

  private:
    static inline engine::Ref<LevelScroller> instance_;
};

}  // namespace beadline
