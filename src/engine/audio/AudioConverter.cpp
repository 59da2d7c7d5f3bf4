/*
 * Runs a block of PCM through a temporary SDL audio stream and appends what comes out to the
 * caller's vector. Input goes in piece by piece, the output is drained after each piece, and a
 * final flush brings out the rest.
 */
#include "engine/audio/AudioConverter.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

bool AudioConverter::Convert(const Format& from, const void* data, size_t bytes, const Format& to,
                             std::vector<uint8_t>& out, std::string& error) {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(from.format, static_cast<Uint8>(from.channels), from.rate, to.format,
                           static_cast<Uint8>(to.channels), to.rate);
    if (!stream) {
        error = SDL_GetError();
        return false;
    }
    auto drain = [&] {
        int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) return;
        // Grows by what SDL reports, then shrinks to what it delivered; a negative result counts
        // as 0.
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(available));
        int got = SDL_AudioStreamGet(stream, out.data() + at, available);
        out.resize(at + static_cast<size_t>(std::max(got, 0)));
    };
    // SDL takes lengths as int; feeding whole frames in blocks also keeps the stream's own
    // buffers small for long music.
    const size_t frameBytes =
        (SDL_AUDIO_BITSIZE(from.format) / 8) * static_cast<size_t>(from.channels);
    // For stereo float, 8 bytes a frame, a block is 524288 bytes, well within an int.
    const size_t block = frameBytes * 65536;
    const auto* bytesIn = static_cast<const uint8_t*>(data);
    bool ok = true;
    for (size_t at = 0; at < bytes && ok; at += block) {
        size_t n = std::min(block, bytes - at);
        ok = SDL_AudioStreamPut(stream, bytesIn + at, static_cast<int>(n)) == 0;
        if (ok) drain();
    }
    // The stream may hold back samples while resampling; without the flush the end of the sound
    // would be missing.
    if (ok) ok = SDL_AudioStreamFlush(stream) == 0;
    if (ok) drain();
    // Fetched before the stream is freed, so that later SDL calls cannot replace the message.
    if (!ok) error = SDL_GetError();
    SDL_FreeAudioStream(stream);
    return ok;
}

}  // namespace engine
