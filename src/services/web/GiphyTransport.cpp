// The browser has no libcurl: the web backend uploads with fetch (WebServices). The blocking
// transport of the desktop answers with an error if anything still reaches it.
#ifdef __EMSCRIPTEN__
#include "services/desktop/GiphyClient.h"

namespace beadline::services {

void GiphyClient::GlobalInit() {}

GiphyClient::Result GiphyClient::Upload(const Request&, const std::atomic<bool>&,
                                        const std::function<void(float)>&) {
    Result r;
    r.error = "this build uploads through the browser, not libcurl";
    return r;
}

}  // namespace beadline::services
#endif
