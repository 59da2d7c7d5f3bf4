#pragma once
#include <memory>
#include <string>

#include "services/MobileServices.h"
#include "services/desktop/BackgroundJobs.h"
#include "services/desktop/DesktopSettings.h"
#include "services/desktop/HouseAds.h"
#include "services/desktop/NativeDialogs.h"
#include "services/desktop/ServicesDatabase.h"

namespace engine {
class World;
}

namespace beadline::services {

// The mobile-services layer working for real on a desktop: house ads the game draws, a local
// player with a leaderboard and achievements in SQLite, a rating prompt limited by the
// platform's own rule, sharing to files and the clipboard, GIF export with giflib and Giphy
// upload with libcurl on worker threads, and SDL message boxes. Its timers run on the world's
// clock (virtual in headless runs); links open through the world's app services.
class DesktopServices : public MobileServices {
  public:
    static constexpr const char* kDatabaseFile = "services.sqlite";
    static constexpr const char* kSharedFolder = "Shared";
    static constexpr const char* kClipsFolder = "Clips";
    static constexpr const char* kNetwork = "House";
    static constexpr const char* kPlacement = "Default";

    explicit DesktopServices(engine::World& world, DesktopSettings settings = {});
    ~DesktopServices() override;

    const DesktopSettings& settings() const { return settings_; }
    // Where the database and files live (see DesktopSettings::dataFolder).
    const std::string& dataFolder() const { return dataFolder_; }
    std::string sharedFolder() const;
    std::string clipsFolder() const;
    const ServicesDatabase& database() const { return *database_; }
    // Worker threads that have not returned yet.
    size_t runningJobs() const { return jobs_.running(); }

    BannerView bannerView() const override { return banner_; }
    AdView adView() const override;
    GameServicesScreen gameServicesScreen() const override { return screen_; }

  protected:
    void InitializeImpl() override;
    void TickImpl() override;
    void ShutdownImpl() override;
    void ShowBannerAdImpl(BannerAdPosition position) override;
    void HideBannerAdImpl() override;
    void LoadInterstitialAdImpl() override;
    bool IsInterstitialAdReadyImpl() override;
    void ShowInterstitialAdImpl() override;
    void LoadRewardedAdImpl() override;
    bool IsRewardedAdReadyImpl() override;
    void ShowRewardedAdImpl() override;
    void CloseAdImpl() override;
    void InitializeGameServicesImpl() override;
    bool IsGameServicesInitializedImpl() override { return signedIn_; }
    void ReportScoreImpl(int64_t score, const std::string& leaderboardName) override;
    void LoadLocalUserScoreImpl(uint64_t request, const std::string& leaderboardName) override;
    void UnlockAchievementImpl(const std::string& achievementName) override;
    void ShowLeaderboardUIImpl() override;
    void ShowAchievementsUIImpl() override;
    void CloseGameServicesScreenImpl() override { screen_ = {}; }
    bool CanRequestRatingImpl() override;
    void RequestRatingImpl() override;
    BEADLINE_SERVICES_SHARING_OVERRIDES

    // For a platform's backend built on this one (the browser's).
    engine::World& world() const { return world_; }
    ServicesDatabase& mutableDatabase() { return *database_; }
    uint64_t& fileSerial() { return fileSerial_; }
    int64_t UtcMicros() const;

  private:
    void PostAdOutcomes(const std::vector<HouseAds::Outcome>& outcomes);
    bool KnownLeaderboard(const std::string& name) const;

    engine::World& world_;
    DesktopSettings settings_;
    std::string dataFolder_;
    std::unique_ptr<ServicesDatabase> database_;
    NativeDialogs dialogs_;
    HouseAds ads_;
    BannerView banner_;
    bool signedIn_ = false;
    GameServicesScreen screen_;
    BackgroundJobs jobs_;
    uint64_t fileSerial_ = 1;
};

}  // namespace beadline::services
