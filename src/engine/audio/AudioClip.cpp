/*
 * Turns files and raw samples into AudioClip objects that hold interleaved float PCM of one or two
 * channels. Load reads the whole file into memory, picks the WAV or Ogg Vorbis decoder by the
 * leading bytes, and passes the samples to the constructor, which trims partial frames and
 * replaces non-finite values. Both decoders give the file's own rate and use AudioConverter when
 * format or channel count must change. A deferred clip starts empty with a stored function, and
 * MakeNow later runs that function and moves the result's samples into the clip.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/audio/AudioConverter.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// "music/theme.ogg" -> "theme": a loaded clip is named after its file.
std::string StemOf(const std::string& path) {
    // Both separators count, so "a\b/c.ogg" gives "c.ogg" on each platform.
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // Only the last extension goes: "a.b.ogg" becomes "a.b". A leading dot is kept, so ".ogg"
    // stays ".ogg" and does not become an empty name.
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// Reads until SDL_RWread gives 0 instead of asking for the size first, and appends to whatever
// `out` already holds.
void ReadAll(SDL_RWops* rw, std::vector<uint8_t>& out) {
    uint8_t buffer[16384];
    for (;;) {
        size_t n = SDL_RWread(rw, buffer, 1, sizeof buffer);
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
}

// Interleaved float samples of any channel count -> at most two channels, as clips hold.
bool ToClipChannels(std::vector<float>& samples, int& channels, int rate, std::string& error) {
    // Mono and stereo pass through untouched; only larger counts pay for a conversion.
    if (channels <= 2) return true;
    std::vector<uint8_t> out;
    AudioConverter::Format from{AUDIO_F32SYS, channels, rate};
    // The rate is the same on both sides, so only the channels are mixed and the frame count has
    // no resampling in it.
    AudioConverter::Format to{AUDIO_F32SYS, 2, rate};
    if (!AudioConverter::Convert(from, samples.data(), samples.size() * sizeof(float), to, out,
                                 error))
        return false;
    // The converter gives bytes. Copying them into a float vector avoids reading a byte buffer
    // through a float pointer.
    samples.resize(out.size() / sizeof(float));
    std::memcpy(samples.data(), out.data(), samples.size() * sizeof(float));
    channels = 2;
    return true;
}

bool DecodeWav(const std::vector<uint8_t>& bytes, std::vector<float>& samples, int& channels,
               int& rate, std::string& error) {
    // SDL takes the size as an int, which is why Load turns away anything above INT32_MAX before
    // it gets here. The bytes are not copied, so they must outlive `rw`.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close `rw` itself, on failure too, so no path here closes it. After success
    // `buffer` belongs to us until SDL_FreeWAV.
    if (!SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length)) {
        error = SDL_GetError();
        return false;
    }
    if (format.channels < 1 || format.freq < 1 || format.freq > AudioClip::kMaxSampleRate) {
        SDL_FreeWAV(buffer);
        error = "unsupported channel count or sample rate";
        return false;
    }
    // Mono stays 1 and stereo stays 2, while a six-channel file becomes 2. The conversion below
    // mixes down and changes the sample format in one go, so ToClipChannels is not needed.
    channels = std::min<int>(format.channels, 2);
    rate = format.freq;
    std::vector<uint8_t> out;
    bool ok = AudioConverter::Convert({format.format, format.channels, format.freq}, buffer, length,
                                      {AUDIO_F32SYS, channels, format.freq}, out, error);
    // Freed before the result is tested, so that success and failure both release it.
    SDL_FreeWAV(buffer);
    if (!ok) return false;
    samples.resize(out.size() / sizeof(float));
    std::memcpy(samples.data(), out.data(), samples.size() * sizeof(float));
    return true;
}

// vorbisfile reads from memory through these.
struct MemoryReader {
    // Borrowed: the vector must outlive the decoder that reads through this. `at` stays within
    // 0..size, which ReadMemory relies on.
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};
// Follows fread: gives the number of whole items copied, and 0 at the end. With 10 bytes left,
// size 4 and count 5, it copies min(5, 10 / 4) = 2 items and moves on by 8 bytes.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    // Guards the division below.
    if (size == 0) return 0;
    size_t left = r->bytes->size() - r->at;
    size_t n = std::min(count, left / size);
    std::memcpy(out, r->bytes->data() + r->at, n * size);
    r->at += n * size;
    return n;
}
// Follows fseek: 0 on success, -1 on failure. A refused seek leaves the position as it was.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                            : static_cast<ogg_int64_t>(r->bytes->size());
    ogg_int64_t to = base + offset;
    // Landing exactly on the size is allowed: vorbisfile seeks to the end to learn how long the
    // data is. Past it, the subtraction in ReadMemory would wrap round.
    if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes->size())) return -1;
    r->at = static_cast<size_t>(to);
    return 0;
}
long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->at);
}

// Takes a long because ov_read_float reports its errors as one; the int from ov_open_callbacks
// widens to it.
const char* VorbisError(long code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not Vorbis data";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EFAULT:
            return "internal decoder fault";
        case OV_EBADLINK:
            return "corrupt stream";
        default:
            return "corrupt or unsupported Ogg Vorbis data";
    }
}

bool DecodeOgg(const std::vector<uint8_t>& bytes, std::vector<float>& samples, int& channels,
               int& rate, std::string& error) {
    MemoryReader reader{&bytes};
    ov_callbacks callbacks{};
    callbacks.read_func = ReadMemory;
    callbacks.seek_func = SeekMemory;
    // With no close function ov_clear leaves the source alone, which is right for a reader that
    // lives on this stack frame.
    callbacks.close_func = nullptr;
    callbacks.tell_func = TellMemory;
    OggVorbis_File file;
    int opened = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks);
    if (opened != 0) {
        // A failed open has already released vorbisfile's own state, so there is no ov_clear on
        // this path.
        error = VorbisError(opened);
        return false;
    }
    // -1 asks for the current link, which right after opening is the first one.
    vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > AudioClip::kMaxSampleRate) {
        ov_clear(&file);
        error = "unsupported channel count or sample rate";
        return false;
    }
    // Copied out because `info` points into the decoder's state, which ov_clear frees. The count
    // stays the file's own until ToClipChannels, so the loop below fills every channel.
    channels = info->channels;
    rate = static_cast<int>(info->rate);
    bool ok = true;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Gives up to 4096 frames per call, 0 at the end and a negative code on error. `pcm`
        // belongs to the decoder and is good only until the next call, hence the copy below.
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames == OV_HOLE) continue;  // a gap in the data: decoding resumes after it
        if (frames < 0) {
            error = VorbisError(frames);
            ok = false;
            break;
        }
        // A chained file may change its format between links; a clip has one format.
        vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "the stream changes channel count or sample rate part-way";
            ok = false;
            break;
        }
        // Vorbis hands over one array per channel, and clips are interleaved. In stereo with `at`
        // = 100, frame 3 of channel 1 lands at 100 + 3 * 2 + 1 = 107.
        size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(frames) * static_cast<size_t>(channels));
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[at + static_cast<size_t>(i) * static_cast<size_t>(channels) +
                        static_cast<size_t>(c)] = pcm[c][i];
    }
    ov_clear(&file);
    if (!ok) return false;
    return ToClipChannels(samples, channels, rate, error);
}

}  // namespace

// `channels` must be at least 1, which the factories ensure, since it divides here. `frames_` is
// worked out from the member `samples_`, which is declared first and so is already filled.
AudioClip::AudioClip(Token, std::vector<float> samples, int channels, int sampleRate,
                     std::string name)
    : samples_(std::move(samples)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(samples_.size() / static_cast<size_t>(channels)),
      name_(std::move(name)) {
    // Drops a trailing partial frame: 5 stereo samples make 2 frames, so 4 are kept.
    samples_.resize(frames_ * static_cast<size_t>(channels_));
    // The mixer's conversion and the float-to-integer step of the device format are undefined
    // for NaN; silence is the only safe reading of a broken sample.
    for (float& s : samples_)
        if (!std::isfinite(s)) s = 0.0f;
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name,
                                               std::function<std::shared_ptr<AudioClip>()> make) {
    // One channel at 44100 Hz is a placeholder that keeps the divisions valid; without a known
    // shape, MakeNow replaces it when `make` gives a clip.
    auto clip =
        std::make_shared<AudioClip>(Token{}, std::vector<float>{}, 1, 44100, std::move(name));
    clip->make_ = std::move(make);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, Shape shape,
                                               std::function<std::shared_ptr<AudioClip>()> make) {
    if (shape.channels < 1 || shape.channels > 2 || shape.sampleRate < 1 ||
        shape.sampleRate > kMaxSampleRate)
        return Deferred(std::move(name), std::move(make));  // asked about, it is made
    // Built as a plain deferred clip first, then given its shape. With `shapeKnown_` set, length
    // and format are answered from these fields, and only reading the samples runs `make`.
    auto clip = Deferred(std::move(name), std::move(make));
    clip->channels_ = shape.channels;
    clip->sampleRate_ = shape.sampleRate;
    clip->frames_ = shape.frames;
    clip->shapeKnown_ = true;
    return clip;
}

// Runs the stored function and takes over its result. The samples are moved, not copied, which
// leaves the made clip empty, so `make` should give a clip that nobody else plays.
void AudioClip::MakeNow() const {
    // Cleared before the call, so that `make` runs once and a question about this clip from inside
    // it does not start it again.
    auto make = std::move(make_);
    make_ = nullptr;
    std::shared_ptr<AudioClip> made = make();
    if (made && made.get() != this) {
        // The result may itself be deferred, and its samples must exist before they are moved.
        made->Realize();
        if (!shapeKnown_) {
            samples_ = std::move(made->samples_);
            channels_ = made->channels_;
            sampleRate_ = made->sampleRate_;
            frames_ = made->frames_;
        } else if (made->channels_ == channels_ && made->sampleRate_ == sampleRate_) {
            samples_ = std::move(made->samples_);
            if (made->frames_ != frames_)
                Log::Error("audio: clip '" + name_ + "' was made " + std::to_string(made->frames_) +
                           " frames long, not the " + std::to_string(frames_) + " it was timed at");
        } else {
            Log::Error("audio: clip '" + name_ + "' was made in another format than it was " +
                       "timed at; it plays silent");
        }
        // Keeps the emptied clip consistent: no samples and a length of 0.
        made->samples_.clear();
        made->frames_ = 0;
    } else if (shapeKnown_) {
        Log::Error("audio: clip '" + name_ + "' could not be made; it plays silent");
    }
    // A clip timed beforehand keeps that length: what waited on it stays true.
    samples_.resize(frames_ * static_cast<size_t>(channels_), 0.0f);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> mono, int sampleRate,
                                                  std::string name) {
    return FromInterleaved(std::move(mono), 1, sampleRate, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::FromInterleaved(std::vector<float> samples, int channels,
                                                      int sampleRate, std::string name) {
    // Checked before the constructor runs, because it divides by the channel count and length()
    // divides by the rate.
    if (sampleRate < 1 || sampleRate > kMaxSampleRate) {
        Log::Error("audio: clip '" + name + "' has an invalid sample rate (" +
                   std::to_string(sampleRate) + " Hz)");
        return nullptr;
    }
    if (channels < 1 || channels > 2) {
        Log::Error("audio: clip '" + name + "' must have one or two channels, not " +
                   std::to_string(channels));
        return nullptr;
    }
    return std::make_shared<AudioClip>(Token{}, std::move(samples), channels, sampleRate,
                                       std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    auto fail = [&](const std::string& reason) -> std::shared_ptr<AudioClip> {
        Log::Error("audio: cannot load '" + path + "': " + reason);
        return nullptr;
    };
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return fail(SDL_GetError());
    std::vector<uint8_t> bytes;
    ReadAll(rw, bytes);
    SDL_RWclose(rw);
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("file too large");

    std::vector<float> samples;
    int channels = 0;
    int rate = 0;
    std::string error;
    bool ok;
    // The content decides, not the extension. A RIFF header is "RIFF", a four-byte size, then
    // "WAVE", hence 12 bytes; the size tests keep memcmp inside short files.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        ok = DecodeWav(bytes, samples, channels, rate, error);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        ok = DecodeOgg(bytes, samples, channels, rate, error);
    else
        return fail(bytes.empty() ? "the file is empty" : "not a WAV or Ogg Vorbis file");
    if (!ok) return fail(error);
    // Both decoders have limited the channels to 1 or 2 and checked the rate, so the checks in
    // FromInterleaved are not repeated.
    return std::make_shared<AudioClip>(Token{}, std::move(samples), channels, rate, StemOf(path));
}

}  // namespace engine
