#pragma once
#include <functional>
#include <string>
#include <vector>

#include "services/ServiceTypes.h"

namespace beadline::services {

// Settings of the desktop backend. The defaults play well on a desktop; tests shorten or
// replace what they need.
struct DesktopSettings {
    // Where services.sqlite, Shared/ and Clips/ live. Empty: the preference store's folder;
    // when the store has no file either (tests, --headless without a data folder), the
    // database is kept in memory and files go under the system's temporary folder.
    std::string dataFolder;

    // --- house ads ---
    bool autoLoadAds = true;           // Initialize loads both ads; each reloads after it closed
    double adLoadSeconds = 1.0;        // a loaded ad is ready after this long
    double interstitialSeconds = 4.0;  // the card closes itself after this long
    double rewardedSeconds = 5.0;      // the reward is earned when the countdown ends

    // --- game services ---
    bool autoInitGameServices = true;  // Initialize signs the local player in
    std::string playerName = "Player";
    std::vector<std::string> leaderboards{"Score"};  // a report to another name is refused
    std::vector<std::string> achievements;           // shown on the screen, locked until unlocked
    int leaderboardRows = 10;                        // rows on the leaderboard screen
    int keptScoresPerLeaderboard = 100;              // older, lower runs are dropped

    // --- rating prompt ---
    std::string ratingLink;  // the store page the prompt's yes opens
    int ratingIntervalDays = 3;
    std::string ratingTitle = "Rate Beadline";
    std::string ratingMessage = "Enjoying Beadline? Would you rate it in the store?";
    std::string ratingYes = "Rate now";
    std::string ratingNo = "Not now";

    // --- Giphy ---
    std::string giphyEndpoint = "https://upload.giphy.com/v1/gifs";
    std::string giphyLinkBase = "https://giphy.com/gifs/";
    // The default upload's channel and key. Secrets: empty unless set, never logged or shown.
    std::string giphyUsername;
    std::string giphyApiKey;

    // --- native dialogs ---
    // Replaces the SDL message box (tests answer dialogs with it): gets the dialog, returns the
    // index of the button pressed.
    std::function<int(const AlertRequest&)> dialogPresenter;
};

}  // namespace beadline::services
