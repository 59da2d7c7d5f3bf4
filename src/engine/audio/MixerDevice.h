#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace engine {

class AudioClip;

// One play on one mixer channel, as the main thread knows it. The ticket tells this play
// from later plays on the same channel: once the play has ended, operations on it do nothing.
struct MixerVoice {
    int channel = -1;
    uint64_t ticket = 0;
    explicit operator bool() const { return channel >= 0; }
};

// The process's SDL_mixer device and its channels. SDL_mixer is process-wide, so every
// world's AudioSystem shares this one device: the first user opens it (and its settings
// win), the last one to leave closes it.
//
// Threads: everything here runs on the main thread. The mixer calls back from its own thread
// when a channel finishes; that callback only raises the channel's flag, and the main thread
// frees the channel when it next looks (Reclaim).
class MixerDevice {
  public:
    static constexpr int kFrequency = 44100;
    static constexpr int kOutputChannels = 2;
    static constexpr int kFirstChannels = 16;
    static constexpr int kMaxChannels = 256;

    static MixerDevice& Instance();

    // Opens the device for one more user (`driver`: an SDL audio driver name, or empty for
    // SDL's choice). False, with the reason, when no device can be opened.
    bool Acquire(const std::string& driver, std::string& error);
    // Halts the owner's plays; the last user closes the device.
    void Release(const void* owner);
    bool isOpen() const { return users_ > 0; }
    // The name of the SDL driver in use, while open.
    const std::string& driverName() const { return driverName_; }

    // Starts `clip` at `fromSeconds` on a free channel, growing the channel count as needed.
    // An empty voice when the device is closed, the clip has nothing left to play, or every
    // channel is busy (then `full` is set).
    MixerVoice Play(const void* owner, const AudioClip& clip, double fromSeconds, bool loop,
                    float gain, bool* full = nullptr);
    // Stops the play and frees its channel at once; the voice becomes empty.
    void Halt(MixerVoice& voice);
    void Pause(const MixerVoice& voice);
    void Resume(const MixerVoice& voice);
    // Gain 0..1, applied to the playing sound at once.
    void SetGain(const MixerVoice& voice, float gain);
    // True while the play has not finished on the device.
    bool Sounding(const MixerVoice& voice);
    // Holds every play of the owner (the app went to the background) or lets them go on;
    // plays that their source paused stay paused.
    void HoldOwner(const void* owner, bool hold);

    // Builds the clip's copy in the device format now rather than at its first play. On a
    // device nobody hears (SDL's dummy driver) a clip not made yet whose length is known
    // plays as silence of that length, so the mixer times it as ever but it is never made.
    bool Prepare(const AudioClip& clip);

    // Frees the channels whose plays have finished.
    void Reclaim();
    int allocatedChannels() const { return allocated_; }
    int BusyChannels(const void* owner);

    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

  private:
    struct Slot;
    MixerDevice();
    ~MixerDevice();
    Slot* Live(const MixerVoice& voice);
    void Free(int channel);

    int users_ = 0;
    int frequency_ = 0;
    uint16_t format_ = 0;
    int outputChannels_ = 0;
    int frameBytes_ = 0;
    int allocated_ = 0;
    uint64_t generation_ = 0;  // bumped at every opening: device copies of clips expire
    uint64_t nextTicket_ = 1;
    std::string driverName_;
    bool silent_ = false;  // the driver plays to nobody
    std::unique_ptr<Slot[]> slots_;
    std::unordered_set<const void*> held_;
};

}  // namespace engine
