// The browser's services backend. Compiled only for the web (the desktop links
// desktop/PlatformServices.cpp instead).
#ifdef __EMSCRIPTEN__
#include "services/web/WebServices.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/World.h"
#include "services/ClipMessage.h"
#include "services/PlatformServices.h"
#include "services/desktop/GiphyClient.h"
#include "services/desktop/SharedFiles.h"

#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#pragma clang diagnostic ignored "-Wgnu-zero-variadic-macro-arguments"

namespace fs = std::filesystem;

namespace {

// The page's one backend, for the answers the browser sends back.
beadline::services::WebServices* g_services = nullptr;

// A file that cannot be opened gives an empty string, the same as an empty file; UploadToGiphyImpl
// relies on this to detect an unreadable clip.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The bodies below are JavaScript, which the C++ formatter would break.
// clang-format off
// Outcomes of a share: 1 shared, 2 the player closed the sheet, 3 downloaded instead,
// 0 failed.
EM_JS(void, beadline_js_share_file,
      (int token, const char* name, const char* mime, const uint8_t* data, int size,
       const char* text),
      {
          const bytes = HEAPU8.slice(data, data + size);
          const fileName = UTF8ToString(name);
          const type = UTF8ToString(mime);
          const message = UTF8ToString(text);
          const done = (outcome) => Module._beadline_share_done(token, outcome);
          const download = () => {
              try {
                  const url = URL.createObjectURL(new Blob([bytes], {
                      type:
                          type
                  }));
                  const a = document.createElement('a');
                  a.href = url;
                  a.download = fileName;
                  document.body.appendChild(a);
                  a.click();
                  a.remove();
                  // The browser may still be reading the blob after click() returns, so the
                  // address is released only after ten seconds.
                  setTimeout(() => URL.revokeObjectURL(url), 10000);
                  // Reported as soon as the download is started, since the page gets no word of
                  // its end. On this path done runs before beadline_js_share_file has returned, so
                  // the token must already be in pending_ when the function is called.
                  done(3);
              } catch (e) {
                  done(0);
              }
          };
          let file = null;
          try {
              // If the File cannot be built the share sheet is out of reach, but the raw bytes can
              // still be downloaded.
              file = new File([bytes], fileName, {
                  type:
                      type
              });
          } catch (e) {
              file = null;
          }
          const shared = file ? {files : [file]} : null;
          if (shared && message) shared.text = message;
          if (shared && navigator.canShare && navigator.share && navigator.canShare(shared)) {
              // Only AbortError means that the player closed the sheet. Any other rejection falls
              // back to the download, so the final outcome is then 3 or 0, and done still runs
              // once per share.
              navigator.share(shared).then(() => done(1), (e) => {
                  if (e && e.name == 'AbortError')
                      done(2);
                  else
                      download();
              });
          } else {
              download();
          }
      });

// Text or a link: the share sheet, or the clipboard where there is none.
EM_JS(void, beadline_js_share_text, (int token, const char* text, int isLink), {
    const value = UTF8ToString(text);
    const done = (outcome) => Module._beadline_share_done(token, outcome);
    const data = isLink ? {url : value} : {text : value};
    const copy = () => {
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(value).then(() => done(3), () => done(0));
        else
            done(0);
    };
    if (navigator.share) {
        // The outcome numbers are those of the file share, except that 3 here means copied to the
        // clipboard.
        navigator.share(data).then(() => done(1), (e) => {
            if (e && e.name == 'AbortError')
                done(2);
            else
                copy();
        });
    } else {
        // With no clipboard either, done(0) runs at once, inside the C++ call that started the
        // share.
        copy();
    }
});

// One multipart POST; the reply's status and text come back. The key travels in the form
// body only.
EM_JS(void, beadline_js_upload,
      (int token, const char* endpoint, const uint8_t* data, int size, const char* username,
       const char* apiKey, const char* tags, const char* sourcePostUrl),
      {
          const form = new FormData();
          form.append('api_key', UTF8ToString(apiKey));
          const user = UTF8ToString(username);
          if (user) form.append('username', user);
          const t = UTF8ToString(tags);
          if (t) form.append('tags', t);
          const src = UTF8ToString(sourcePostUrl);
          if (src) form.append('source_post_url', src);
          form.append('file',
                      new Blob([HEAPU8.slice(data, data + size)],
                               {
                                   type:
                                       'image/gif'
                               }),
                      'clip.gif');
          const reply = (status, body) => Module.ccall('beadline_upload_done', null, [ 'number', 'number', 'string' ],
                             [ token, status, body ]);
          fetch(UTF8ToString(endpoint), {method : 'POST', body : form, redirect : 'error'})
              .then((r) => r.text().then((body) => reply(r.status, body.slice(0, 1 << 20))),
                    (e) => reply(0, 'the request failed: ' + (e && e.message ? e.message : e)));
      });

// A dialog drawn by the page: the game goes on while it is open.
EM_JS(void, beadline_js_alert,
      (int token, const char* title, const char* message, const char* buttons), {
          const box = document.createElement('div');
          box.setAttribute('role', 'dialog');
          box.style.cssText = 'position:fixed;left:8%;right:8%;top:30%;padding:20px;' +
                              'border-radius:16px;background:#232046;color:#fff;' +
                              'font:16px sans-serif;text-align:center;z-index:10;' +
                              'box-shadow:0 8px 32px rgba(0,0,0,.6)';
          const h = document.createElement('div');
          h.style.cssText = 'font-weight:bold;font-size:18px;margin-bottom:10px';
          h.textContent = UTF8ToString(title);
          const p = document.createElement('div');
          p.style.cssText = 'white-space:pre-wrap;margin-bottom:16px';
          p.textContent = UTF8ToString(message);
          box.appendChild(h);
          box.appendChild(p);
          UTF8ToString(buttons).split('\n').forEach((label, i) => {
              const b = document.createElement('button');
              b.textContent = label;
              b.style.cssText = 'margin:4px 8px;padding:10px 18px;border:0;border-radius:10px;' +
                                'background:#2ec4b6;color:#fff;font:bold 16px sans-serif';
              b.onclick = () => {
                  box.remove();
                  Module._beadline_alert_closed(token, i);
              };
              box.appendChild(b);
          });
          document.body.appendChild(box);
      });

// Where the page's host sends uploads (Module.beadlineSettings.giphyEndpoint, set by the
// page that embeds the game, for instance to an upload proxy of its own); null when not set.
EM_JS(char*, beadline_js_upload_endpoint, (), {
    const s = Module.beadlineSettings;
    const ok = s && typeof s.giphyEndpoint === "string" && s.giphyEndpoint.length > 0;
    return ok ? allocateUTF8(s.giphyEndpoint) : 0;
});

// Other schemes, such as "javascript:" or "file:", are silently ignored. The noopener option keeps
// the new page from reaching this one through window.opener.
EM_JS(void, beadline_js_open, (const char* url), {
    const u = UTF8ToString(url);
    if (u.startsWith('https:') || u.startsWith('http:')) window.open(u, '_blank', 'noopener');
});

// clang-format on

extern "C" {
// Declared ahead because ExportGifImpl passes it to the worker call as its callback; the
// definition is at the end, where it can use g_services.
void beadline_gif_reply(char* data, int size, void* arg);
}

namespace beadline::services {

// Builds the desktop settings from the few values the web has. The endpoint string was allocated
// on the C heap by JavaScript, so it belongs to this function: it is copied into a std::string and
// then freed. Null means the page set none.
std::unique_ptr<MobileServices> MakePlatformServices(engine::World& world,
                                                     const PlatformSettings& settings) {
    DesktopSettings desktop;
    desktop.achievements = settings.achievements;
    if (char* endpoint = beadline_js_upload_endpoint()) {
        // Only a web address: the upload itself refuses anything else, this says why early.
        std::string e = endpoint;
        std::free(endpoint);
        // rfind with start position 0 can match only at the start, so this is a prefix test. An
        // address that fails it leaves giphyEndpoint at its default and the services still start.
        if (e.rfind("https://", 0) == 0 || e.rfind("http://", 0) == 0)
            desktop.giphyEndpoint = e;
        else
            engine::Log::Warning("the page's upload address is not an http or https address: " + e);
    }
    return std::make_unique<WebServices>(world, desktop);
}

// The browser's callbacks carry no object pointer, only a token, so they find the backend through
// g_services. The newest instance takes it over.
WebServices::WebServices(engine::World& world, DesktopSettings settings)
    : DesktopServices(world, std::move(settings)) {
    g_services = this;
}

// The pointer is cleared only if it is still this instance's, so destroying an older backend does
// not cut off a newer one. Answers that arrive from the browser afterwards find null and are
// dropped.
WebServices::~WebServices() {
    if (g_services == this) g_services = nullptr;
    if (worker_ > 0) emscripten_destroy_worker(worker_);
}

// Files the context of a request that the browser will answer later, and returns the number that
// JavaScript hands back with the answer. Shares, uploads and alerts draw from the same counter, so
// a token belongs to one request of one kind. Call it before the JavaScript function, because some
// answers come back during that very call.
int WebServices::Remember(Pending pending) {
    int token = nextToken_++;
    pending_[token] = std::move(pending);
    return token;
}

// --- rating ---

bool WebServices::CanRequestRatingImpl() {
    return DesktopServices::CanRequestRatingImpl();
}

void WebServices::RequestRatingImpl() {
    if (!CanRequestRatingImpl()) {
        PostAnswer("RatingPromptNotShown", {{"reason", "limit"}});
        return;
    }
    // Stored before the link is checked, so a request without a store link also counts as the last
    // prompt.
    mutableDatabase().SetState("rating.lastPromptUtcMicros", UtcMicros());
    const std::string& link = settings().ratingLink;
    if (link.empty()) {
        engine::Log::Warning("rating request: no store link is set");
        PostAnswer("RatingPromptAnswered", {{"rate", false}});
        return;
    }
    world().app().OpenURL(link);  // recorded, and logged
    beadline_js_open(link.c_str());
    // The answer says that the link was handed to the browser; whether the player then rates the
    // game is not known here.
    PostAnswer("RatingPromptAnswered", {{"rate", true}});
}

// --- sharing ---

void WebServices::SharePictureImpl(const ImageView& picture, const std::string&,
                                   const std::string& message, const std::string&) {
    // The PNG is made in the page's memory, under a generated name: outside text never
    // names a path.
    std::error_code ec;
    fs::create_directories("/tmp/shared", ec);
    std::string path =
        SharedFiles::NewPath("/tmp/shared", "picture", ".png", UtcMicros(), fileSerial());
    std::string error;
    if (!SharedFiles::WritePng(picture, path, error)) {
        engine::Log::Warning("sharing the picture failed: " + error);
        PostAnswer("SharePictureFailed", {{"error", error}});
        return;
    }
    // WritePng can only write to a file, so the PNG is read back and the file removed at once. The
    // share works from these bytes, and the token keeps just the file's name for the answer.
    std::string bytes = ReadFile(path);
    fs::remove(path, ec);
    int token = Remember({Pending::Kind::Picture, 0, fs::path(path).filename().string(), {}});
    // JavaScript copies the bytes out of the heap before this call returns, so the local string
    // may go away while the share sheet is still open.
    beadline_js_share_file(token, fs::path(path).filename().c_str(), "image/png",
                           reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()),
                           message.c_str());
}

void WebServices::ShareTextImpl(const std::string& text, const std::string&, bool isLink) {
    int token = Remember({isLink ? Pending::Kind::Link : Pending::Kind::Text, 0, {}, {}});
    beadline_js_share_text(token, text.c_str(), isLink ? 1 : 0);
}

// Turns the browser's outcome number into the posted answer. The entry is taken out of pending_
// first, so a second answer for the same token finds nothing and is ignored.
void WebServices::OnShareDone(int token, int outcome) {
    auto it = pending_.find(token);
    if (it == pending_.end()) return;
    Pending p = std::move(it->second);
    pending_.erase(it);
    static const char* const kHow[] = {"failed", "shared", "closed", "saved"};
    // The order of kHow must match the outcome numbers used in the JavaScript above. A number
    // outside 0 to 3 picks entry 0, which keeps the index inside the table.
    const char* how = kHow[outcome >= 0 && outcome <= 3 ? outcome : 0];
    switch (p.kind) {
        case Pending::Kind::Picture:
            // A sheet closed by the player is not a failure: outcome 2 posts PictureShared with
            // how set to "closed", so a listener that cares must look at how.
            if (outcome == 0)
                PostAnswer("SharePictureFailed", {{"error", "the browser could not share it"}});
            else
                PostAnswer("PictureShared", {{"file", p.path}, {"how", how}});
            break;
        case Pending::Kind::Link:
        case Pending::Kind::Text:
            // Text and links have no separate failure answer; outcome 0 arrives under the usual
            // name with how "failed". Outcome 3 gives how "saved" and clipboard true.
            PostAnswer(p.kind == Pending::Kind::Link ? "LinkShared" : "TextShared",
                       {{"how", how}, {"clipboard", outcome == 3}});
            break;
        default:
            break;
    }
}

// --- GIF export, in a Web Worker ---

void WebServices::ExportGifImpl(uint64_t job, std::shared_ptr<const ClipFrames> frames,
                                const GifExportOptions& options) {
    // Checked here because the encoding below dereferences frames, and so that an empty clip does
    // not start the worker.
    if (!frames || frames->frames.empty()) {
        PostExportFailed(job, "the clip has no frames to encode");
        return;
    }
    // The worker is created at the first export and reused until the destructor ends it. A handle
    // of 0 or below means there is none, so a failed start is tried again at the next export.
    if (worker_ <= 0) worker_ = emscripten_create_worker("gif-worker.js");
    if (worker_ <= 0) {
        PostExportFailed(job, "the browser could not start the GIF worker");
        return;
    }
    std::vector<uint8_t> message = ClipMessage::Encode(*frames, options.loop, options.quality);
    // The message is copied on its way to the worker, so the local vector need not outlive this
    // call. The job number travels as the callback's pointer argument; it is never dereferenced,
    // and beadline_gif_reply turns it back into a number.
    emscripten_call_worker(worker_, "beadline_encode_gif", reinterpret_cast<char*>(message.data()),
                           int(message.size()), beadline_gif_reply,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(job)));
}

void WebServices::OnGifProgress(uint64_t job, float fraction) {
    PostExportProgress(job, fraction);
}

// Handles the worker's last message. The first byte is a tag and the rest the content, so the GIF
// starts at data + 1 and is size - 1 bytes long.
void WebServices::OnGifDone(uint64_t job, const char* data, int size) {
    if (size < 1 || data[0] != 'D') {
        // For example "Ebad clip" is 9 bytes and fails the job with the 8 characters "bad clip". A
        // lone tag or an empty message has no text to pass on, so a fixed reason stands in.
        PostExportFailed(job, size > 1 ? std::string(data + 1, size_t(size - 1))
                                       : std::string("the GIF worker gave no answer"));
        return;
    }
    std::error_code ec;
    fs::create_directories(clipsFolder(), ec);
    std::string path =
        SharedFiles::NewPath(clipsFolder(), "clip", ".gif", UtcMicros(), fileSerial());
    std::ofstream out(path, std::ios::binary);
    out.write(data + 1, size - 1);
    // Closing before the test flushes the buffer, so an error that only shows at the final write
    // is caught too and the incomplete file is removed.
    out.close();
    if (!out) {
        fs::remove(path, ec);
        PostExportFailed(job, "cannot write " + path);
        return;
    }
    PostExportCompleted(job, path);
}

// --- Giphy upload, with fetch ---

void WebServices::UploadToGiphyImpl(uint64_t job, const GiphyUploadParams& params,
                                    const std::optional<GiphyCredentials>& credentials) {
    // The caller's credentials replace the configured ones as a pair: a given key with an empty
    // username does not borrow the username from the settings.
    GiphyCredentials creds =
        credentials ? *credentials
                    : GiphyCredentials{settings().giphyUsername, settings().giphyApiKey};
    if (creds.apiKey.empty()) {
        const char* error = "no Giphy API key is set (giphyApiKey), so nothing was uploaded";
        engine::Log::Warning(std::string("Giphy upload: ") + error);
        PostUploadFailed(job, error);
        return;
    }
    const std::string& endpoint = settings().giphyEndpoint;
    if (endpoint.rfind("https://", 0) != 0 && endpoint.rfind("http://", 0) != 0) {
        PostUploadFailed(job, "the upload endpoint is not an http or https address");
        return;
    }
    std::string bytes = ReadFile(params.localImagePath);
    if (bytes.empty()) {
        PostUploadFailed(job, "cannot read " + params.localImagePath);
        return;
    }
    // The credentials stay with the token because the answer arrives after this function has
    // returned, and OnUploadDone needs the ones this upload was really sent with to scrub its
    // error text.
    int token = Remember({Pending::Kind::Upload, job, {}, creds});
    PostUploadProgress(job, 0.0f);
    beadline_js_upload(token, endpoint.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                       int(bytes.size()), creds.username.c_str(), creds.apiKey.c_str(),
                       params.tags.c_str(), params.sourcePostUrl.c_str());
}

// Ends an upload with exactly one completed or failed answer. The kind is checked before the entry
// is removed, so a token of another kind leaves its own request waiting undisturbed.
void WebServices::OnUploadDone(int token, int status, const std::string& body) {
    auto it = pending_.find(token);
    if (it == pending_.end() || it->second.kind != Pending::Kind::Upload) return;
    Pending p = std::move(it->second);
    pending_.erase(it);
    // Status 0 is not an HTTP status: the JavaScript side sends it when fetch was rejected, and
    // body then holds the reason instead of the server's reply.
    if (status == 0) {
        PostUploadFailed(p.id, GiphyClient::Scrub(body, p.credentials));
        return;
    }
    GiphyClient::Result r = GiphyClient::ParseReply(status, body, settings().giphyLinkBase);
    if (r.ok) {
        // fetch reports no upload progress here, so a successful upload shows just 0 at the start
        // and 1 at the end.
        PostUploadProgress(p.id, 1.0f);
        PostUploadCompleted(p.id, r.link);
    } else {
        PostUploadFailed(p.id, GiphyClient::Scrub(r.error, p.credentials));
    }
}

// --- alerts ---

void WebServices::ShowAlertImpl(uint64_t alert, const AlertRequest& request) {
    // The labels cross to JavaScript as one string with a line break between them, and the page
    // splits it again. "Yes" and "No" become "Yes\nNo", and a click on "No" returns index 1. A
    // label must therefore not contain a line break itself, or the later indices would shift.
    std::string buttons;
    for (const std::string& b : request.buttons)
        buttons += (buttons.empty() ? "" : "\n") + b;
    // Without any label the dialog could not be closed, so it gets a single "OK" button, which
    // answers 0.
    if (buttons.empty()) buttons = "OK";
    int token = Remember({Pending::Kind::Alert, alert, {}, {}});
    beadline_js_alert(token, request.title.c_str(), request.message.c_str(), buttons.c_str());
}

void WebServices::OnAlertClosed(int token, int button) {
    auto it = pending_.find(token);
    if (it == pending_.end() || it->second.kind != Pending::Kind::Alert) return;
    uint64_t alert = it->second.id;
    pending_.erase(it);
    PostAlertClosed(alert, button);
}

}  // namespace beadline::services

extern "C" {

// JavaScript calls this as Module._beadline_share_done, so the names must change together.
// EMSCRIPTEN_KEEPALIVE keeps the function in the build although no C++ code calls it.
EMSCRIPTEN_KEEPALIVE void beadline_share_done(int token, int outcome) {
    if (g_services) g_services->OnShareDone(token, outcome);
}

// The text passed through ccall is valid only during the call; OnUploadDone receives it as a
// std::string, which is a copy.
EMSCRIPTEN_KEEPALIVE void beadline_upload_done(int token, int status, const char* body) {
    if (g_services) g_services->OnUploadDone(token, status, body ? body : "");
}

EMSCRIPTEN_KEEPALIVE void beadline_alert_closed(int token, int button) {
    if (g_services) g_services->OnAlertClosed(token, button);
}

// What a player's share, upload or dialog asks of the services, asked by the page's own
// checks, so that the browser's side of each (share sheet, download, dialog, fetch) can be
// seen working without playing to a game over first. Every request and answer shows in the
// trace as any other. 1 when asked, 0 for an unknown request.
//   "picture": shares a small picture;  "alert": a two-button dialog titled `arg`;
//   "upload": uploads a small GIF to the upload address, to the channel "beadline" with
//   the API key `arg`.
EMSCRIPTEN_KEEPALIVE int beadline_services_request(const char* what, const char* arg) {
    if (!g_services || !what) return 0;
    const std::string kind = what;
    const std::string text = arg ? arg : "";
    beadline::services::MobileServices& services = *g_services;
    if (kind == "picture") {
        constexpr int kSide = 16;
        std::vector<uint8_t> pixels(kSide * kSide * 4);
        // Red grows from left to right and green from top to bottom, in steps of 16 up to 240.
        // Pixel 35 lies in column 3, row 2, so it gets red 48 and green 32.
        for (int i = 0; i < kSide * kSide; ++i) {
            pixels[i * 4 + 0] = static_cast<uint8_t>(i % kSide * 16);
            pixels[i * 4 + 1] = static_cast<uint8_t>(i / kSide * 16);
            pixels[i * 4 + 2] = 180;
            pixels[i * 4 + 3] = 255;
        }
        beadline::services::ImageView picture{pixels.data(), kSide, kSide, kSide * 4};
        services.SharePicture(picture, "screenshot", text);
        return 1;
    }
    if (kind == "alert") {
        services.ShowTwoButtonAlert(text, "A question for the player", "Yes", "No");
        return 1;
    }
    if (kind == "upload") {
        // The smallest GIF: one white pixel.
        static const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                             0,   255, 255, 255, 0,   0,   0, 0x2c, 0, 0, 0,    0,
                                             1,   0,   1,   0,   0,   2,   2, 0x44, 1, 0, 0x3b};
        const std::string path = "/tmp/beadline-upload-check.gif";
        // The unnamed stream is destroyed at the end of this statement, which closes the file, so
        // all its bytes are there before the upload reads them.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
        beadline::services::GiphyUploadParams params;
        params.localImagePath = path;
        params.tags = "beadline";
        services.UploadToGiphy("beadline", text, params, {});
        return 1;
    }
    return 0;
}

// The worker's answers: 'P' and a float for progress, 'D' and the file, or 'E' and the error.
void beadline_gif_reply(char* data, int size, void* arg) {
    uint64_t job = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(arg));
    if (!g_services) return;
    // A progress message is exactly five bytes, the tag and a float. Whatever does not match goes
    // to OnGifDone and ends the job.
    if (size == 1 + int(sizeof(float)) && data[0] == 'P') {
        float f;
        // The float starts one byte into the buffer and may be misaligned, so it is copied out
        // instead of read through a cast pointer.
        std::memcpy(&f, data + 1, sizeof f);
        g_services->OnGifProgress(job, f);
        return;
    }
    g_services->OnGifDone(job, data, size);
}

}  // extern "C"
#endif
