/*
 * Sends one GIF, as a local file or a source URL, in a blocking libcurl transfer. Upload builds
 * the form, and while curl_easy_perform runs, OnBody collects the reply and OnProgress reports the
 * sent share and watches the cancel flag. Both share a Transfer on Upload's stack. Afterwards the
 * outcome is sorted into cancelled, reply too large, transport error or an HTTP answer for
 * ParseReply, and the error text passes through Scrub.
 */
#include "services/desktop/GiphyClient.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/app/App.h"

namespace beadline::services {

namespace fs = std::filesystem;

namespace {

// A reply larger than this is not Giphy's: stop reading rather than fill memory.
constexpr size_t kMaxReplyBytes = size_t(1) << 20;

// State the two callbacks reach through their user pointer. lastProgress starts below zero so that
// a first report of 0 gets through.
struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
    const std::function<void(float)>* progress = nullptr;
    float lastProgress = -1.0f;
};

// Returning fewer bytes than were offered makes libcurl fail with a write error; tooLarge lets
// Upload tell this from a real one. The size is checked before appending, so body never exceeds
// the limit.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (t->body.size() + bytes > kMaxReplyBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, bytes);
    return bytes;
}

// libcurl also calls this while no data moves, so a cancel is noticed on a stalled connection too.
// After a report of 0.50, 0.505 is held back and 0.52 passes; reaching 1 is reported even from
// 0.995.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow) {
    auto* t = static_cast<Transfer*>(user);
    if (t->cancel->load()) return 1;  // aborts the transfer
    if (upTotal > 0 && *t->progress) {
        float f = static_cast<float>(double(upNow) / double(upTotal));
        if (f >= t->lastProgress + 0.01f || (f >= 1.0f && t->lastProgress < 1.0f)) {
            t->lastProgress = f;
            (*t->progress)(f);
        }
    }
    return 0;
}

}  // namespace

void GiphyClient::GlobalInit() {
    // call_once makes repeated calls harmless.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

GiphyClient::Result GiphyClient::Upload(const Request& request, const std::atomic<bool>& cancel,
                                        const std::function<void(float)>& progress) {
    Result r;
    const GiphyUploadParams& p = request.params;
    // Checked before any network work. Opening alone is not enough, since some platforms let a
    // directory be opened as a stream.
    if (!p.localImagePath.empty()) {
        std::error_code ec;
        std::ifstream probe(p.localImagePath, std::ios::binary);
        if (!fs::is_regular_file(p.localImagePath, ec) || !probe) {
            r.error = "cannot read the GIF " + p.localImagePath;
            return r;
        }
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "could not start an HTTP transfer";
        return r;
    }
    curl_mime* form = curl_mime_init(curl);
    // Leaves empty values out of the form altogether. libcurl copies the name and the data, so the
    // value need not outlive the call.
    auto field = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, name);
        curl_mime_data(part, value.data(), value.size());
    };
    field("api_key", request.credentials.apiKey);
    field("username", request.credentials.username);
    field("tags", p.tags);
    field("source_image_url", p.sourceImageUrl);
    field("source_post_url", p.sourcePostUrl);
    if (!p.localImagePath.empty()) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "file");
        // The file is read while the transfer runs, so it must stay in place until
        // curl_easy_perform returns.
        curl_mime_filedata(part, p.localImagePath.c_str());
        curl_mime_type(part, "image/gif");
    }
    // No "Expect: 100-continue": it would cost a round trip (and a second's wait on servers
    // that ignore it) before every upload.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    Transfer t;
    t.cancel = &cancel;
    t.progress = &progress;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string agent = std::string("Beadline/") + engine::App::Version();

    curl_easy_setopt(curl, CURLOPT_URL, request.endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore comes back as a plain 3xx status, which ParseReply turns into an error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which don't suit a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled transfer (under 1 byte/s for a minute) ends; a slow one may take its time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default; without this OnProgress would not run and cancel
    // would have no effect during the transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle refers to the form and the headers, so it goes first.
    curl_easy_cleanup(curl);
    curl_mime_free(form);
    curl_slist_free_all(headers);

    // Tested before rc, because a cancel also surfaces as a curl error.
    if (cancel.load()) {
        r.cancelled = true;
        r.error = "cancelled";
        return r;
    }
    // Also ahead of rc: the abort in OnBody would otherwise read as a failure to reach the
    // service.
    if (t.tooLarge) {
        r.error = "Giphy's reply is too large";
    } else if (rc != CURLE_OK) {
        r.error = std::string("could not reach Giphy: ") +
                  (errorText[0] ? errorText : curl_easy_strerror(rc));
    } else {
        if (progress && t.lastProgress < 1.0f) progress(1.0f);
        // HTTP error statuses arrive here too, as curl counts any complete reply as success.
        r = ParseReply(status, t.body, request.linkBase);
    }
    r.error = Scrub(r.error, request.credentials);
    return r;
}

}  // namespace beadline::services
