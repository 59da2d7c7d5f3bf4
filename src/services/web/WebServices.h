#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "services/desktop/DesktopServices.h"

namespace beadline::services {

// The mobile-services layer in the browser: the desktop backend's house ads, local player,
// leaderboard and achievements (kept in the same SQLite file, in the page's storage), with
// the browser's own ways for the rest:
// - sharing a picture or a clip opens the phone's share sheet with the file (Web Share API
//   with files), or downloads it where there is none; a link or text goes to the share sheet
//   or the clipboard;
// - the GIF export runs the desktop's encoder in a Web Worker, so frames go on meanwhile;
// - the Giphy upload is one fetch (multipart form) from the page;
// - the rating request opens the store page (no native prompt exists in a browser);
// - alerts are a dialog drawn by the page, answered without stopping the game's frames.
// Every answer comes back through the main-thread queue, as on the desktop.
class WebServices : public DesktopServices {
  public:
    explicit WebServices(engine::World& world, DesktopSettings settings = {});
    ~WebServices() override;

    // Called by the page's code when a browser request finishes (see WebServices.cpp).
    void OnShareDone(int token, int outcome);
    void OnUploadDone(int token, int status, const std::string& body);
    void OnAlertClosed(int token, int button);
    void OnGifProgress(uint64_t job, float fraction);
    void OnGifDone(uint64_t job, const char* data, int size);

  protected:
    bool CanRequestRatingImpl() override;
    void RequestRatingImpl() override;
    BEADLINE_SERVICES_SHARING_OVERRIDES

  private:
    struct Pending {
        enum class Kind { Picture, Text, Link, Upload, Alert } kind;
        uint64_t id = 0;  // the upload job or the alert
        std::string path;
        GiphyCredentials credentials;
    };
    int Remember(Pending pending);

    std::map<int, Pending> pending_;
    int nextToken_ = 1;
    int worker_ = 0;
};

}  // namespace beadline::services
