#include "engine/audio/MixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioConverter.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// Raised by the mixer's thread when a channel's play ends, lowered by the main thread before
// the channel's next play. Nothing else crosses threads.
std::atomic<bool> gFinished[MixerDevice::kMaxChannels];

void SDLCALL OnChannelFinished(int channel) {
    if (channel >= 0 && channel < MixerDevice::kMaxChannels)
        gFinished[channel].store(true, std::memory_order_release);
}

int ToMixVolume(float gain) {
    if (!(gain > 0.0f)) return 0;  // also NaN
    if (gain >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

constexpr int kChunkFrames = 1024;  // about 23 ms of latency at 44.1 kHz

}  // namespace

struct MixerDevice::Slot {
    bool busy = false;
    bool pausedBySource = false;
    uint64_t ticket = 0;
    const void* owner = nullptr;
    // Keeps the samples alive while the mixer may read them, even when the clip is gone.
    std::shared_ptr<const uint8_t> pcm;
    // Chunk records used in turn. Right after a play ends, the mixer thread still reads the
    // ended play's record once (its volume) while the main thread may already reuse the
    // channel; a new play therefore never rewrites the record the previous play used.
    Mix_Chunk chunks[2]{};
    int nextChunk = 0;
};

MixerDevice::MixerDevice() : slots_(new Slot[kMaxChannels]) {}
MixerDevice::~MixerDevice() = default;

MixerDevice& MixerDevice::Instance() {
    // Never destroyed: worlds that outlive main (statics) may still release it at exit.
    static MixerDevice* device = new MixerDevice();
    return *device;
}

bool MixerDevice::Acquire(const std::string& driver, std::string& error) {
    if (users_ > 0) {
        ++users_;
        return true;
    }
    // The hint outranks SDL_AUDIODRIVER from the environment, so a headless run gets the
    // dummy driver whatever the shell says; it is reset at once so it does not stick.
#ifdef __EMSCRIPTEN__
    // The dummy driver mixes on a thread, which the browser build has not: the page's own
    // audio serves every run there (the browser keeps it silent until a touch).
    (void)driver;
    const std::string chosen;
#else
    const std::string& chosen = driver;
#endif
    if (!chosen.empty())
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, chosen.c_str(), SDL_HINT_OVERRIDE);
    int init = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!chosen.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (init < 0) {
        error = SDL_GetError();
        return false;
    }
    // No format changes allowed: SDL converts for the hardware, and the device copies of
    // clips are made for exactly this format.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kChunkFrames, nullptr, 0) <
        0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    frequency_ = frequency;
    format_ = format;
    outputChannels_ = channels;
    frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    for (int c = 0; c < kMaxChannels; ++c) {
        gFinished[c].store(false, std::memory_order_relaxed);
        slots_[c] = Slot{};
    }
    allocated_ = Mix_AllocateChannels(kFirstChannels);
    Mix_ChannelFinished(OnChannelFinished);
    const char* name = SDL_GetCurrentAudioDriver();
    driverName_ = name ? name : "";
    silent_ = driverName_ == "dummy";
    ++generation_;
    users_ = 1;
    return true;
}

void MixerDevice::Release(const void* owner) {
    if (users_ == 0) return;
    for (int c = 0; c < allocated_; ++c)
        if (slots_[c].busy && slots_[c].owner == owner) {
            Mix_HaltChannel(c);
            Free(c);
        }
    held_.erase(owner);
    if (--users_ > 0) return;
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    for (int c = 0; c < kMaxChannels; ++c)
        slots_[c] = Slot{};
    held_.clear();
    allocated_ = 0;
    driverName_.clear();
    silent_ = false;
}

bool MixerDevice::Prepare(const AudioClip& clip) {
    if (users_ == 0) return false;
    AudioClip::DeviceCopy& copy = clip.deviceCopy_;
    if (copy.generation == generation_ && copy.made) return copy.bytes > 0;
    copy = {};
    copy.generation = generation_;
    copy.made = true;
    if (silent_ && clip.make_ && clip.shapeKnown_ && clip.sampleRate_ == frequency_) {
        // At the device's rate a clip has as many frames in the device's format as its own.
        // Zeroed memory that is never written takes no room until read, and reading it
        // costs nothing more.
        const size_t bytes = clip.frames_ * static_cast<size_t>(frameBytes_);
        if (bytes == 0 || bytes > static_cast<size_t>(INT32_MAX)) return false;
        void* zeros = std::calloc(bytes, 1);
        if (!zeros) return false;
        copy.pcm = std::shared_ptr<const uint8_t>(
            static_cast<const uint8_t*>(zeros),
            [](const uint8_t* p) { std::free(const_cast<uint8_t*>(p)); });
        copy.bytes = bytes;
        copy.silent = true;
        return true;
    }
    std::vector<uint8_t> out;
    std::string error;
    bool ok = AudioConverter::Convert({AUDIO_F32SYS, clip.channels(), clip.sampleRate()},
                                      clip.samples().data(), clip.samples().size() * sizeof(float),
                                      {format_, outputChannels_, frequency_}, out, error);
    if (ok && out.size() > static_cast<size_t>(INT32_MAX)) {
        ok = false;
        error = "too long for the mixer";
    }
    if (!ok) {
        // Remembered as empty for this opening, so the warning is not repeated at every play.
        Log::Warning("audio: clip '" + clip.name() + "' cannot be played: " + error);
        return false;
    }
    out.resize(out.size() - out.size() % static_cast<size_t>(frameBytes_));
    if (out.empty()) return false;
    auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(out));
    copy.bytes = owned->size();
    copy.pcm = std::shared_ptr<const uint8_t>(owned, owned->data());
    return true;
}

MixerVoice MixerDevice::Play(const void* owner, const AudioClip& clip, double fromSeconds,
                             bool loop, float gain, bool* full) {
    if (users_ == 0 || !Prepare(clip)) return {};
    const AudioClip::DeviceCopy& copy = clip.deviceCopy_;
    std::shared_ptr<const uint8_t> data = copy.pcm;
    size_t bytes = copy.bytes;
    const size_t frameBytes = static_cast<size_t>(frameBytes_);
    const size_t frames = bytes / frameBytes;
    size_t startFrame = 0;
    if (fromSeconds > 0.0) {
        double f = fromSeconds * frequency_;
        startFrame = f >= static_cast<double>(frames) ? frames : static_cast<size_t>(f);
    }
    if (loop)
        startFrame %= frames;
    else if (startFrame >= frames)
        return {};

    Reclaim();
    int channel = -1;
    for (int c = 0; c < allocated_ && channel < 0; ++c)
        if (!slots_[c].busy) channel = c;
    if (channel < 0 && allocated_ < kMaxChannels) {
        int want = std::min(kMaxChannels, std::max(allocated_ * 2, kFirstChannels));
        int got = Mix_AllocateChannels(want);
        if (got > allocated_) {
            channel = allocated_;
            allocated_ = got;
        }
    }
    if (channel < 0) {
        if (full) *full = true;
        return {};
    }

    size_t offset = startFrame * frameBytes;
    if (loop && startFrame > 0) {
        // A loop entered part-way is the same endless signal as the clip rotated to start
        // there, so the mixer's own seamless looping still applies. Silence is silence
        // wherever it starts.
        if (!copy.silent) {
            auto rotated = std::make_shared<std::vector<uint8_t>>();
            rotated->reserve(bytes);
            rotated->insert(rotated->end(), data.get() + offset, data.get() + bytes);
            rotated->insert(rotated->end(), data.get(), data.get() + offset);
            data = std::shared_ptr<const uint8_t>(rotated, rotated->data());
        }
        offset = 0;
    }
    Slot& slot = slots_[channel];
    Mix_Chunk& chunk = slot.chunks[slot.nextChunk];
    slot.nextChunk ^= 1;
    chunk.allocated = 0;
    chunk.abuf = const_cast<Uint8*>(data.get()) + offset;  // the mixer only reads it
    chunk.alen = static_cast<Uint32>(bytes - offset);
    chunk.volume = MIX_MAX_VOLUME;

    gFinished[channel].store(false, std::memory_order_relaxed);
    Mix_Volume(channel, ToMixVolume(gain));
    if (Mix_PlayChannel(channel, &chunk, loop ? -1 : 0) < 0) {
        Log::Warning("audio: clip '" + clip.name() + "' did not start: " + Mix_GetError());
        return {};
    }
    slot.busy = true;
    slot.pausedBySource = false;
    slot.owner = owner;
    slot.pcm = std::move(data);
    slot.ticket = nextTicket_++;
    if (held_.count(owner)) Mix_Pause(channel);
    return {channel, slot.ticket};
}

MixerDevice::Slot* MixerDevice::Live(const MixerVoice& voice) {
    if (voice.channel < 0 || voice.channel >= allocated_) return nullptr;
    Slot& slot = slots_[voice.channel];
    if (!slot.busy || slot.ticket != voice.ticket) return nullptr;
    if (gFinished[voice.channel].load(std::memory_order_acquire)) {
        Free(voice.channel);
        return nullptr;
    }
    return &slot;
}

void MixerDevice::Free(int channel) {
    Slot& slot = slots_[channel];
    slot.busy = false;
    slot.pausedBySource = false;
    slot.owner = nullptr;
    slot.pcm.reset();
}

void MixerDevice::Halt(MixerVoice& voice) {
    if (Live(voice)) {
        // The mixer has let go of the samples when this returns (it halts under its lock).
        Mix_HaltChannel(voice.channel);
        Free(voice.channel);
    }
    voice = {};
}

void MixerDevice::Pause(const MixerVoice& voice) {
    if (Slot* slot = Live(voice)) {
        slot->pausedBySource = true;
        Mix_Pause(voice.channel);
    }
}

void MixerDevice::Resume(const MixerVoice& voice) {
    if (Slot* slot = Live(voice)) {
        slot->pausedBySource = false;
        if (!held_.count(slot->owner)) Mix_Resume(voice.channel);
    }
}

void MixerDevice::SetGain(const MixerVoice& voice, float gain) {
    if (Live(voice)) Mix_Volume(voice.channel, ToMixVolume(gain));
}

bool MixerDevice::Sounding(const MixerVoice& voice) {
    return Live(voice) != nullptr;
}

void MixerDevice::HoldOwner(const void* owner, bool hold) {
    if (users_ == 0) return;
    if (hold)
        held_.insert(owner);
    else
        held_.erase(owner);
    Reclaim();
    for (int c = 0; c < allocated_; ++c) {
        const Slot& slot = slots_[c];
        if (!slot.busy || slot.owner != owner) continue;
        if (hold)
            Mix_Pause(c);
        else if (!slot.pausedBySource)
            Mix_Resume(c);
    }
}

void MixerDevice::Reclaim() {
    for (int c = 0; c < allocated_; ++c)
        if (slots_[c].busy && gFinished[c].load(std::memory_order_acquire)) Free(c);
}

int MixerDevice::BusyChannels(const void* owner) {
    Reclaim();
    int n = 0;
    for (int c = 0; c < allocated_; ++c)
        if (slots_[c].busy && (!owner || slots_[c].owner == owner)) ++n;
    return n;
}

}  // namespace engine
