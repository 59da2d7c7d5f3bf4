#pragma once
#include <string>

#include "base/GameState.h"
#include "base/Singleton.h"
#include "base/Subscriptions.h"
#include "engine/app/DateTime.h"
#include "engine/scene/Component.h"

namespace beadline {

enum class RequestMode : int32_t { GameBased = 0, TimeBased = 1 };

// Decides when to ask the player to rate the game: after enough started games (game rule) or
// enough whole days (time rule) since installation and since the last request, and only when
// the platform's own limit allows. The prompt comes 3 seconds after a run ends. Long-lived.
class RatingRequester : public SingleInstance<RatingRequester> {
  public:
    static inline const std::string GAMES_PLAYED_PPK = "TARVO_GAMES_PLAYED";
    static inline const std::string INSTALL_TIMESTAMP_PPK = "TARVO_INSTALL_TIMESTAMP";
    static inline const std::string LAST_REQUEST_GAMES_PLAYED_PPK =
        "TARVO_LAST_REQUEST_GAMES_PLAYED";
    static inline const std::string LAST_REQUEST_TIME_PPK = "TARVO_LAST_REQUEST_TIME";

    // Seconds between the end of a run and the request.
    static constexpr double kRequestDelay = 3.0;

    RequestMode requestMode = RequestMode::GameBased;
    int gamesPlayedAfterInstall = 2;
    int gamesPlayedBetweenRequests = 10;
    int daysAfterInstall = 14;
    int daysBetweenRequests = 14;

    int GetGamesPlayed() const;
    void SetGamesPlayed(int games);
    // The stored install moment; the present moment when none is stored.
    engine::DateTime GetInstallTime() const;
    bool CanRequestNow() const;
    // Waits `delay` seconds of game time, asks the platform, and records the request.
    engine::Routine MakeRatingRequest(float delay);

    // 1970-01-01 00:00, the stand-in for "never" of both stored moments.
    static engine::DateTime Epoch();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void OnGameStateChanged(GameState newState, GameState oldState);

    Subscriptions subscriptions_;  // added in OnEnable, dropped in OnDisable
};

}  // namespace beadline
