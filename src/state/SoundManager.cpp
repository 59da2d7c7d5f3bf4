/*
 * Plays one-shot effects and a music track through separate audio sources, and keeps the music and
 * sound switches in the preference store. An effect runs as a coroutine that counts overlapping
 * plays of the same Sound, which limits how many run and can lower their volume. Switching off
 * mutes the sources, while musicState decides whether pause or resume may act.
 */
#include "state/SoundManager.h"

#include "base/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"

namespace beadline {

// Must stay in the same order as the pointer array in Slot, which pairs the two by index.
const char* const SoundManager::kSlotNames[kSlotCount] = {
    "background",       "button",         "coin",  "gameOver",     "tick",         "rewarded",
    "unlock",           "explosionSound", "score", "shootTheBall", "hitBallSound", "hitWallSound",
    "destroyBallSound", "danger"};

Sound* SoundManager::Slot(const std::string& name) {
    Sound* slots[kSlotCount] = {
        &background,       &button,         &coin,  &gameOver,     &tick,         &rewarded,
        &unlock,           &explosionSound, &score, &shootTheBall, &hitBallSound, &hitWallSound,
        &destroyBallSound, &danger};
    for (int i = 0; i < kSlotCount; ++i)
        if (name == kSlotNames[i]) return slots[i];
    return nullptr;
}

void SoundManager::Start() {
    // Applies the stored switches to the sources; an absent key is stored as on, and since
    // the value does not change, no event is raised.
    SetMusicOn(!IsMusicOff());
    SetSoundOn(!IsSoundOff());
}

void SoundManager::PlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume,
                             float maxVolumeScale) {
    StartRoutine(PlayRoutine(sound, isSpecialSound, autoScaleVolume, maxVolumeScale));
}

engine::Routine SoundManager::PlayRoutine(Sound& sound, bool isSpecialSound, bool autoScaleVolume,
                                          float maxVolumeScale) {
    // At the limit the play is dropped, not queued, but listeners still hear of it, with false and
    // volume 0.
    if (sound.simultaneousPlayCount >= maxSimultaneousSounds) {
        SoundRequested.Raise(sound, false, 0.0f);
        co_return;
    }
    // The sound is held by reference across the wait below, so it must outlive the routine.
    ++sound.simultaneousPlayCount;
    float volume = maxVolumeScale;
    // The count already includes this play: at a scale of 1 the first gets 1, the second 0.5, the
    // third about 0.33. Plays already running keep their volume.
    if (autoScaleVolume && sound.simultaneousPlayCount >= 1)
        volume = maxVolumeScale / static_cast<float>(sound.simultaneousPlayCount);
    engine::AudioSource* source =
        isSpecialSound && specialSfxSource ? specialSfxSource.get() : sfxSource.get();
    SoundRequested.Raise(sound, true, volume);
    double length = 0.0;
    if (sound.clip) {
        length = sound.clip->length();
        if (source) source->PlayOneShot(sound.clip, volume);
    }
    // The place is freed at 70% of the clip, so a 2 s clip holds it for 1.4 s; without a clip the
    // wait is 0.
    co_await engine::WaitSeconds(0.7 * length);
    --sound.simultaneousPlayCount;
}

void SoundManager::PlayMusic(Sound& music, bool loop) {
    if (!bgmSource) return;
    bgmSource->SetClip(music.clip);
    bgmSource->SetLoop(loop);
    bgmSource->Play();
    musicState = PlayingState::Playing;
}

void SoundManager::StopMusic() {
    if (bgmSource) bgmSource->Stop();
    musicState = PlayingState::Stopped;
}

void SoundManager::PauseMusic() {
    if (musicState != PlayingState::Playing) return;
    if (bgmSource) bgmSource->Pause();
    musicState = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
    if (musicState != PlayingState::Paused) return;
    if (bgmSource) bgmSource->UnPause();
    musicState = PlayingState::Playing;
}

bool SoundManager::IsMusicOff() const {
    return world().prefs().GetInt(MUSIC_PREF_KEY, MUSIC_ON) == MUSIC_OFF;
}

bool SoundManager::IsSoundOff() const {
    return world().prefs().GetInt(SOUND_PREF_KEY, SOUND_ON) == SOUND_OFF;
}

void SoundManager::SetMusicOn(bool isOn) {
    int old = world().prefs().GetInt(MUSIC_PREF_KEY, MUSIC_ON);
    int now = isOn ? MUSIC_ON : MUSIC_OFF;
    world().prefs().SetInt(MUSIC_PREF_KEY, now);
    if (bgmSource) bgmSource->SetMute(!isOn);
    // By now the new value is stored and the source updated, so a listener reading the switch sees
    // it; setting the same value again raises nothing.
    if (old != now && MusicStatusChanged.HasSubscribers()) MusicStatusChanged.Raise(isOn);
}

void SoundManager::SetSoundOn(bool isOn) {
    int old = world().prefs().GetInt(SOUND_PREF_KEY, SOUND_ON);
    int now = isOn ? SOUND_ON : SOUND_OFF;
    world().prefs().SetInt(SOUND_PREF_KEY, now);
    if (sfxSource) sfxSource->SetMute(!isOn);
    if (specialSfxSource) specialSfxSource->SetMute(!isOn);
    if (old != now && SoundStatusChanged.HasSubscribers()) SoundStatusChanged.Raise(isOn);
}

void SoundManager::ToggleMusic() {
    if (IsMusicOff()) {
        SetMusicOn(true);
        // Only paused music resumes; music that was stopped stays silent until PlayMusic runs.
        if (musicState == PlayingState::Paused) ResumeMusic();
    } else {
        SetMusicOn(false);
        if (musicState == PlayingState::Playing) PauseMusic();
    }
}

void SoundManager::ToggleSound() {
    SetSoundOn(IsSoundOff());
}

}  // namespace beadline
