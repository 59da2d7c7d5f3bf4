#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Converts interleaved PCM between sample formats, channel counts and rates (SDL's audio
// streams do the work). Needs no audio device, so clips decode the same with and without one.
class AudioConverter {
  public:
    struct Format {
        uint16_t format;  // an SDL_AudioFormat
        int channels;
        int rate;
    };

    // Appends the converted samples to `out`. False, with SDL's reason in `error`, when SDL
    // cannot convert between the two formats.
    static bool Convert(const Format& from, const void* data, size_t bytes, const Format& to,
                        std::vector<uint8_t>& out, std::string& error);
};

}  // namespace engine
