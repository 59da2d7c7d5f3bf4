/*
 * Runs the shared carousel mechanics over the characters by naming this collection's fields and
 * answering the base's hooks. Awake claims the single instance, Start builds the copies and starts
 * the current one spinning, and Update handles the pointer and the labels. Dragging stops the spin
 * and turns the item back to rest; once the snap after a release ends, the newly centred item
 * spins.
 */
#pragma once
#include <vector>

#include "collections/CarouselScroller.h"
#include "state/Character.h"

namespace beadline {

// The 3D carousel of the characters (sets of ball looks): the models stand in a row or on a
// ring in front of the carousel camera; the centred one is current and can be chosen or bought.
class CharacterScroller : public CarouselScroller<CharacterScroller, Character> {
  public:
    using Base = CarouselScroller<CharacterScroller, Character>;
    using ScrollerStyle = Base::ScrollerStyle;
    static CharacterScroller* Instance() { return instance_.get(); }

    engine::Ref<engine::GameObject> characterScrollerCamera;
    float characterSpace = 3.0f;
    float characterScrollerRadius = 100.0f;
    std::vector<engine::Ref<engine::GameObject>> listCharacter;
    engine::Ref<engine::GameObject> currentCharacter;
    engine::Ref<engine::GameObject> lastCurrentCharacter;
    bool isCurrentCharacterRotating = false;
    // Radians between neighbours on the ring. SetUp replaces this with 2π / n, so 4 characters
    // stand about 1.571 apart.
    float characterAngleSpace = 1.0f;

    void UnlockCharacter() { Unlock(); }
    void SelectCharacter() { Select(); }
    void ShowCharacterFromCamera() { ShowFromCamera(kCullingMask); }
    engine::GameObject* FindCharacterNearestToCenter() const { return FindNearestToCenter(); }
    // Works from the ring's angle, not from positions. With 4 characters and an angle of 6.0, 6.0
    // / 1.571 rounds to 4, which is past the last index and so gives item 0.
    engine::GameObject* FindCharacterNearestToCenterCircleVer() const {
        return FindNearestToCenterCircleVer();
    }
    void StartRotateCurrentCharacter() { StartRotateCurrent(); }
    void StopRotateCurrentCharacter(bool resetRotation) { StopRotateCurrent(resetRotation); }
    engine::Routine CRRotateCharacter(engine::GameObject* item) { return CRRotate(item); }
    // Takes time in proportion to the turn: from 90 degrees back to 0 at the default 180 per
    // second is 0.5 s, counted in fixed steps, one per frame.
    engine::Routine CRResetCharacterRotation(engine::GameObject* item) {
        return CRResetRotation(item);
    }

    void Awake() override { ClaimInstance(instance_); }
    // Until SetUp has picked a character there is nothing to turn. Later calls restart the spin,
    // and the recorded one is stopped first, so the two never add up.
    void OnEnable() override {
        if (currentCharacter) StartRotateCurrentCharacter();
    }
    void Start() override { SetUp(); }
    void Update() override { Frame(); }
    void OnDestroy() override {
        // A replaced carousel is destroyed after the newer one has claimed the instance; without
        // this test it would clear its successor's claim.
        if (instance_.get() == this) instance_ = nullptr;
    }

    // --- what the shared mechanics ask of this collection ---
    static constexpr uint32_t kCullingMask = 512;  // its layer alone
    static constexpr bool kShowsPriceImage = true;
    static int& SequenceOf(Character& r) { return r.characterSequenceNumber; }
    std::vector<engine::Ref<engine::GameObject>>& List() { return listCharacter; }
    const std::vector<engine::Ref<engine::GameObject>>& List() const { return listCharacter; }
    engine::Ref<engine::GameObject>& Current() { return currentCharacter; }
    engine::Ref<engine::GameObject>& LastCurrent() { return lastCurrentCharacter; }
    bool& Rotating() { return isCurrentCharacterRotating; }
    float& AngleSpace() { return characterAngleSpace; }
    float AngleSpace() const { return characterAngleSpace; }
    float& Space() { return characterSpace; }
    float& Radius() { return characterScrollerRadius; }
    engine::Ref<engine::GameObject>& CameraObject() { return characterScrollerCamera; }
    std::vector<engine::GameObject*> Templates() const;
    int StoredIndex() const;
    void StoreIndex(int index);
    // Copies start in the pose that a reset returns to and that FaceFront measures from.
    engine::Vector3 CopyRotation() const { return originalRotation; }
    void PrepareCopy(engine::GameObject* copy);
    void PutOnLayer(engine::GameObject* copy);
    void Apply(int index);

  private:
    static inline engine::Ref<CharacterScroller> instance_;
};

}  // namespace beadline
