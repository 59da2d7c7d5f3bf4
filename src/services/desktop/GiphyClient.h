#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "services/ServiceTypes.h"

namespace beadline::services {

// Uploads a GIF to Giphy with libcurl: one multipart POST to the upload endpoint, TLS
// verified, no redirects followed, http and https only. Runs on a worker thread. The API key
// is sent in the form body and nowhere else; every error text is scrubbed of the credentials
// before it leaves, since it ends up in an alert, a log line or a trace.
class GiphyClient {
  public:
    struct Request {
        std::string endpoint;
        std::string linkBase;  // the link is this followed by the GIF's id
        GiphyUploadParams params;
        GiphyCredentials credentials;
    };
    struct Result {
        bool ok = false;
        bool cancelled = false;
        std::string link;
        std::string error;
    };

    // libcurl's process-wide set-up; main thread, before the first upload.
    static void GlobalInit();
    // `progress` gets the sent fraction 0..1, at most every hundredth.
    static Result Upload(const Request& request, const std::atomic<bool>& cancel,
                         const std::function<void(float)>& progress);
    // Reads the service's answer: the GIF's id on success, the service's own message on an
    // error status.
    static Result ParseReply(long status, const std::string& body, const std::string& linkBase);
    // `text` with every occurrence of each secret replaced.
    static std::string Scrub(std::string text, const GiphyCredentials& credentials);
};

}  // namespace beadline::services
