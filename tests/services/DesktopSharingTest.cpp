// Sharing on the desktop: the picture becomes a PNG in the Shared folder under a name of the
// layer's own, the link goes to the clipboard when there is one, and a message says where.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/World.h"
#include "services/desktop/DesktopServices.h"

using namespace beadline::services;
namespace fs = std::filesystem;

namespace {

class ServicesDesktopSharing : public ::testing::Test {
  protected:
    void SetUp() override {
        servicestest::UseDummySdlDrivers();
        settings.dataFolder = dir.str();
        // Records the dialog instead of showing it and answers with button 0, so no test waits for
        // a click.
        settings.dialogPresenter = [this](const AlertRequest& r) {
            dialogs.push_back(r);
            return 0;
        };
        services = std::make_unique<DesktopServices>(world, settings);
        // In place before Initialize, so its calls are traced too.
        services->SetTraceSink([this](const std::string& call, const nlohmann::json& fields) {
            answers.push_back(call + " " + fields.dump());
        });
        services->Initialize();
    }
    // A traced line is the call, a space and its fields; matching the space too keeps a longer
    // call name with the same beginning from counting.
    bool Answered(const std::string& call) const {
        for (const std::string& a : answers)
            if (a.rfind(call + " ", 0) == 0) return true;
        return false;
    }
    servicestest::TempDir dir;
    engine::World world;
    DesktopSettings settings;
    std::vector<AlertRequest> dialogs;
    std::vector<std::string> answers;
    // Last, so that it goes first: shutting down still traces into `answers`.
    std::unique_ptr<DesktopServices> services;
};

TEST_F(ServicesDesktopSharing, APictureIsSavedAsPngInTheSharedFolder) {
    auto px = servicestest::SolidRgba(24, 16, 250, 20, 30);
    // The suggested name tries to climb out of the folder.
    services->SharePicture(servicestest::View(px, 24, 16), "../../outside", "Look at this!", "");
    services->Pump();
    ASSERT_TRUE(Answered("PictureShared"));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(services->sharedFolder()))
        files.push_back(e.path());
    // Fatal, since files[0] is read below.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".png");
    EXPECT_EQ(files[0].string().find("outside"), std::string::npos);
    // From a folder one level inside dir, ../../outside would land beside dir.
    EXPECT_FALSE(fs::exists(dir.path.parent_path() / "outside"));
    auto back = engine::Texture::LoadPNG(files[0].string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 24);
    EXPECT_EQ(back->height(), 16);
    // A solid picture has equal pixels everywhere, so two distant ones can be compared without
    // assuming a channel order.
    EXPECT_EQ(back->GetPixel32(5, 5), back->GetPixel32(20, 10));
    // The message box gives the message and says where the picture is.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].message.find("Look at this!"), std::string::npos);
    EXPECT_NE(dialogs[0].message.find(files[0].string()), std::string::npos);
}

TEST_F(ServicesDesktopSharing, NoPictureIsAFailureNotAnEmptyFile) {
    services->SharePicture(ImageView{}, "screenshot", "", "");
    services->Pump();
    EXPECT_TRUE(Answered("SharePictureFailed"));
    // Passes whether the folder is missing or empty; exists comes first because is_empty throws on
    // a missing path.
    EXPECT_FALSE(fs::exists(services->sharedFolder()) && !fs::is_empty(services->sharedFolder()));
}

TEST_F(ServicesDesktopSharing, ALinkWithoutADisplaySaysItIsNotOnTheClipboard) {
    services->ShareURL("https://giphy.com/gifs/abc", "");
    services->Pump();
    // A clipboard that cannot be used does not make sharing fail: the answer is still LinkShared,
    // and the message shows the link itself.
    ASSERT_TRUE(Answered("LinkShared"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].message.find("https://giphy.com/gifs/abc"), std::string::npos);
    EXPECT_NE(dialogs[0].message.find("could not be put on the clipboard"), std::string::npos);
}

}  // namespace
