// The GIF export's Web Worker (gif-worker.js): the desktop's encoder, run off the page's
// main thread so that frames keep coming while a clip is encoded. The page sends one message
// (ClipMessage's layout) and gets back progress messages and then the file's bytes.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/ClipMessage.h"
#include "services/desktop/GifEncoder.h"

using beadline::services::ClipFrames;
using beadline::services::ClipMessage;
using beadline::services::GifEncoder;

extern "C" {

EMSCRIPTEN_KEEPALIVE void beadline_encode_gif(char* data, int size) {
    ClipFrames clip;
    ClipMessage::Header header;
    std::string error;
    if (!ClipMessage::Decode(reinterpret_cast<const uint8_t*>(data), size_t(size), header, clip,
                             error)) {
        std::string reply = "E" + error;
        emscripten_worker_respond(reply.data(), int(reply.size()));
        return;
    }
    const char* path = "/clip.gif";
    std::atomic<bool> cancel{false};
    GifEncoder::Result r =
        GifEncoder::Write(clip, path, header.loop, header.quality, cancel, [](float f) {
            char progress[8] = {'P'};
            std::memcpy(progress + 1, &f, sizeof f);
            emscripten_worker_respond_provisionally(progress, 1 + int(sizeof f));
        });
    if (!r.ok) {
        std::string reply = "E" + r.error;
        emscripten_worker_respond(reply.data(), int(reply.size()));
        return;
    }
    std::vector<char> bytes(1, 'D');
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    std::remove(path);
    emscripten_worker_respond(bytes.data(), int(bytes.size()));
}

}  // extern "C"
#endif
