#pragma once
#include <memory>
#include <string>

#include "base/Singleton.h"
#include "engine/event/Event.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace beadline {

// A recorded sound and the number of its plays in progress. The count lives in the record,
// so the cap is shared by every caller of the same sound.
struct Sound {
    std::shared_ptr<engine::AudioClip> clip;
    int simultaneousPlayCount = 0;
};

enum class PlayingState : int32_t { Playing = 0, Paused = 1, Stopped = 2 };

// The one owner of all game audio: music on one source, effects as one-shot plays on another,
// a cap on overlapping copies of one effect, and the music and sound switches (persisted).
class SoundManager : public SingleInstance<SoundManager> {
  public:
    static inline const std::string MUSIC_PREF_KEY = "MusicPreference";
    static inline const std::string SOUND_PREF_KEY = "SoundPreference";
    static constexpr int MUSIC_ON = 1, MUSIC_OFF = 0, SOUND_ON = 1, SOUND_OFF = 0;

    static inline engine::Event<bool> MusicStatusChanged;
    static inline engine::Event<bool> SoundStatusChanged;

    int maxSimultaneousSounds = 7;
    Sound background, button, coin, gameOver, tick, rewarded, unlock, explosionSound, score,
        shootTheBall, hitBallSound, hitWallSound, destroyBallSound;
    // The warning while the chain's front ball nears the end of the path.
    Sound danger;
    engine::Ref<engine::AudioSource> bgmSource;
    engine::Ref<engine::AudioSource> sfxSource;
    engine::Ref<engine::AudioSource> specialSfxSource;
    PlayingState musicState = PlayingState::Stopped;

    // Plays through a routine owned by this manager, so the play completes even when the
    // caller's object is destroyed. The record is shared, hence passed by reference.
    void PlaySound(Sound& sound, bool isSpecialSound = false, bool autoScaleVolume = true,
                   float maxVolumeScale = 1.0f);
    void PlayMusic(Sound& music, bool loop = true);
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    bool IsMusicOff() const;
    void SetMusicOn(bool isOn);
    void ToggleMusic();
    bool IsSoundOff() const;
    void SetSoundOn(bool isOn);
    void ToggleSound();

    // The slot of a name ("tick", "gameOver" ...), or null.
    Sound* Slot(const std::string& name);
    static constexpr int kSlotCount = 14;
    static const char* const kSlotNames[kSlotCount];

    // Told about every play request: the sound, whether it plays (false: dropped by the cap)
    // and its volume. The trace and tests listen.
    static inline engine::Event<const Sound&, bool, float> SoundRequested;

    void Start() override;

  private:
    engine::Routine PlayRoutine(Sound& sound, bool isSpecialSound, bool autoScaleVolume,
                                float maxVolumeScale);
};

}  // namespace beadline
