// The share screen: previews, the format switch, the export -> upload -> link chain with its
// progress and messages, and the retry of a failed upload.
#include <gtest/gtest.h>

#include "../services/GameServicesFixture.h"
#include "../services/ServicesTestSupport.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"
#include "screens/AppInfo.h"
#include "screens/PremiumFeaturesManager.h"
#include "screens/ScreenshotSharer.h"
#include "screens/ShareUIController.h"
#include "services/ClipPlayer.h"
#include "state/ScoreManager.h"

using namespace beadline;

namespace {

// BuildMessage is static and needs no world. The hash tag is the name with its spaces removed, so
// "My Game" gives #MyGame, while [AppName] keeps the spaces, even those at the ends.
TEST(ShareMessage, FillsScoreNameAndHashTag) {
    const std::string message = ScreenshotSharer().shareMessage;
    EXPECT_EQ(ScreenshotSharer::BuildMessage(message, 1250, "My Game"),
              "Awesome! I've just scored 1250 in My Game! #MyGame");
    // Every placeholder, repeated, and a name that itself looks like one.
    EXPECT_EQ(ScreenshotSharer::BuildMessage("[score]/[score] [AppName] [#AppName]", 7, " A b "),
              "7/7  A b  #Ab");
    // Inserted text is not scanned again: a name that reads "[score]" stays as it is and does not
    // become "1".
    EXPECT_EQ(ScreenshotSharer::BuildMessage("[AppName]", 1, "[score]"), "[score]");
    EXPECT_EQ(ScreenshotSharer::BuildMessage("no placeholders", 1, "X"), "no placeholders");
}

// Builds the whole screen by hand and leaves it inactive. A test sets the clip, picture, format or
// scripted answers first and then calls Open; from there the scripted services answer as the world
// steps.
struct ShareScreen : test::ServicesWorld {
    ScreenshotSharer* sharer = nullptr;
    ScoreManager* score = nullptr;
    ShareUIController* ui = nullptr;
    engine::GameObject* root = nullptr;
    engine::LogCapture log;

    // The width parameter w hides the fixture's world of the same name, hence this->w in the body.
    engine::GameObject* Node(const char* name, engine::GameObject* parent, float w = 100,
                             float h = 100) {
        engine::GameObject* go = this->w->CreateGameObject(name, parent->transform);
        go->AddComponent<engine::RectTransform>()->sizeDelta = {w, h};
        return go;
    }

    void SetUp() override {
        Add<PremiumFeaturesManager>("premium");
        // The name ends up in the shared message, which a later test compares word for word.
        Add<AppInfo>("app")->APP_NAME = "My Game";
        score = Add<ScoreManager>("score");
        sharer = Add<ScreenshotSharer>("sharer");

        // Built inactive so that the fields are set before the screen comes to life.
        root = w->CreateGameObject("ShareUI");
        root->SetActive(false);
        root->AddComponent<engine::RectTransform>()->sizeDelta = {1080, 1920};
        ui = root->AddComponent<ShareUIController>();
        // This 800 x 1000 size is the frame that the previews are fitted into; the expected sizes
        // below are worked out from it.
        engine::GameObject* container = Node("Container", root, 800, 1000);
        ui->container = container;
        ui->staticImage = Node("Picture", container)->AddComponent<engine::Image>();
        engine::GameObject* clip = Node("Clip", container);
        clip->AddComponent<engine::Image>();
        ui->clipPlayer = clip;
        ui->noImageMsg = Node("NoImage", root);
        ui->noClipMsg = Node("NoClip", root);
        ui->modal = Node("Modal", root);
        ui->toolbar = Node("Toolbar", root);
        ui->statusbar = Node("Statusbar", root);
        ui->statusText = Node("Status", ui->statusbar.get())->AddComponent<engine::Text>();
        ui->progressBar = Node("Progress", ui->statusbar.get())->AddComponent<engine::Image>();
        // The Image sits on the same object as the Button because the tint that marks the current
        // format is checked there.
        engine::GameObject* gif = Node("Gif", ui->toolbar.get());
        gif->AddComponent<engine::Image>();
        ui->gifButton = gif->AddComponent<engine::Button>();
        engine::GameObject* png = Node("Png", ui->toolbar.get());
        png->AddComponent<engine::Image>();
        ui->pngButton = png->AddComponent<engine::Button>();
        ui->giphyLogo = Node("Giphy", root);
        ui->qpLogo = Node("Attribution", root);
        // The screen is still inactive during this step; only the managers go through their first
        // frame.
        w->Step();
    }
    // The step after activation gives the screen a frame to start up, so call this once the inputs
    // are set.
    void Open() {
        root->SetActive(true);
        w->Step();
    }
    bool Shown(const engine::Ref<engine::GameObject>& go) const { return go->activeSelf(); }
    engine::Vector2 ContainerSize() const {
        return ui->container->GetComponent<engine::RectTransform>()->sizeDelta;
    }
};

// The extras were created active, so finding them hidden shows that the screen itself switched
// them off.
TEST_F(ShareScreen, CreationHidesTheExtrasAndPreviewsTheClip) {
    ui->AnimClip = services::servicestest::SyntheticClip(32, 48, 6, 15);
    Open();
    EXPECT_FALSE(Shown(ui->modal));
    EXPECT_FALSE(Shown(ui->statusbar));
    EXPECT_FALSE(Shown(ui->giphyLogo));
    EXPECT_FALSE(Shown(ui->qpLogo));
    EXPECT_TRUE(Shown(ui->toolbar));
    EXPECT_TRUE(Shown(ui->clipPlayer));
    EXPECT_FALSE(ui->staticImage->gameObject->activeSelf());
    EXPECT_FALSE(Shown(ui->noClipMsg));
    ASSERT_NE(ui->player(), nullptr);
    EXPECT_TRUE(ui->player()->isPlaying());
    // AutoHeight keeps the frame's width and takes the clip's aspect, unless the frame is too
    // low for it (800 x 1000 for a 2:3 clip): then it fits the height, never running past
    // the frame over the title or the toolbar.
    EXPECT_NEAR(ContainerSize().x, 1000.0f * 32.0f / 48.0f, 1e-3f);
    // At the full width of 800 a 2:3 clip would be 1200 high, more than the 1000 available, so the
    // height stays at 1000 and the width becomes 666.67.
    EXPECT_FLOAT_EQ(ContainerSize().y, 1000.0f);
    // The clip object must follow its container, or the picture would be drawn in a different
    // shape from its frame.
    EXPECT_EQ(ui->clipPlayer->GetComponent<engine::RectTransform>()->sizeDelta, ContainerSize());
    // The current format's button is lit, the other greyed: a tint of the button's own colour.
    EXPECT_EQ(ui->gifButton->GetComponent<engine::Image>()->color, ui->buttonEnableColor);
    EXPECT_EQ(ui->pngButton->GetComponent<engine::Image>()->color, ui->buttonDisableColor);
    // The clip's frames reach the preview image.
    w.RunSeconds(1.0);
    // The fixture gave this image no sprite, so one found here was put there by the player.
    auto* image = ui->clipPlayer->GetComponent<engine::Image>();
    ASSERT_TRUE(image->sprite);
    // The texture keeps the clip's own 32 pixels; only the rectangle on screen is enlarged.
    EXPECT_EQ(image->sprite->texture->width(), 32);
}

// Neither a clip nor a picture is set, so both formats take their failure path. The screen starts
// with GIF, and each SwitchFormat flips to the other one.
TEST_F(ShareScreen, PictureMissingShowsItsMessageAndLogsTheShareFailure) {
    Open();
    EXPECT_TRUE(Shown(ui->noClipMsg));  // nothing recorded
    ui->SwitchFormat();
    EXPECT_EQ(ui->ImageType, ImageFormat::PNG);
    EXPECT_TRUE(Shown(ui->noImageMsg));
    EXPECT_FALSE(Shown(ui->clipPlayer));
    ui->Share();
    EXPECT_TRUE(log.Contains("SharePNG failed: no captured screenshot."));
    // The missing picture is caught before the sharing service is called.
    EXPECT_EQ(scripted->CountRequests("SharePicture"), 0);

    ui->SwitchFormat();
    ui->Share();
    ASSERT_FALSE(log.lines().empty());
    // The earlier PNG failure is in the log too, so only the last line is compared.
    EXPECT_EQ(log.lines().back().level, engine::LogLevel::Warning);
    EXPECT_EQ(log.lines().back().text, "ShareGIF failed: nothing was recorded.");
}

TEST_F(ShareScreen, PictureIsScaledToTheFrameAndSharedWithTheMessage) {
    // The format and the picture are set before Open, so the first preview is already the picture.
    ui->ImageType = ImageFormat::PNG;
    ui->ImgTex = engine::Texture::Create(1080, 1920);
    score->AddScore(1250);
    Open();
    EXPECT_TRUE(ui->staticImage->gameObject->activeSelf());
    EXPECT_FALSE(Shown(ui->noImageMsg));
    // The picture fills the frame with its own shape: a 9:16 screenshot in an 800 x 1000
    // frame is 562.5 x 1000, whatever the screenshot's pixel size, and stays so when shown
    // again.
    auto* picture = ui->staticImage->GetComponent<engine::RectTransform>();
    // The two switches go to GIF and back to PNG, so the second pass measures a picture that was
    // hidden and shown again. A scale of one means the fitting is done through sizeDelta alone.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(ui->staticImage->transform->localScale(), engine::Vector3::one());
        EXPECT_NEAR(ContainerSize().x, 1000.0f * 1080.0f / 1920.0f, 1e-2f);
        EXPECT_FLOAT_EQ(ContainerSize().y, 1000.0f);
        EXPECT_EQ(picture->sizeDelta, ContainerSize());
        ui->SwitchFormat();
        ui->SwitchFormat();
    }
    ui->Share();
    const auto* share = scripted->LastRequest("SharePicture");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->fields["fileName"], "screenshot");
    EXPECT_EQ(share->fields["message"], "Awesome! I've just scored 1250 in My Game! #MyGame");
    EXPECT_EQ(share->fields["subject"], "");
    // The picture goes out at its full 1080 pixels; the 562.5 of the preview applies to the screen
    // only.
    EXPECT_EQ(share->fields["width"], 1080);
}

// A single Share call drives the whole chain: the finished export starts the upload, and the
// finished upload shares the link. gifPath and giphyUrl keep what each stage produced, so a later
// Share can skip the stages already done.
TEST_F(ShareScreen, OneShareRunsExportUploadAndLinkThenReusesTheLink) {
    ui->AnimClip = services::servicestest::SyntheticClip(8, 8, 4, 15);
    scripted->uploadAnswer.result = "https://giphy.com/gifs/abc123";
    Open();
    ui->Share();
    const auto* exp = scripted->LastRequest("ExportGif");
    ASSERT_NE(exp, nullptr);
    EXPECT_EQ(exp->fields["fileName"], "animated_screenshot");
    EXPECT_EQ(exp->fields["loop"], 0);
    EXPECT_EQ(exp->fields["quality"], 80);
    EXPECT_EQ(exp->fields["priority"], "BelowNormal");
    // All of this is checked before any step: Share itself sets the export state and swaps the
    // toolbar for the status bar.
    EXPECT_TRUE(ui->isExportingGif);
    EXPECT_FALSE(Shown(ui->toolbar));
    EXPECT_TRUE(Shown(ui->statusbar));
    EXPECT_EQ(ui->statusText->text, "GENERATING GIF");
    EXPECT_FLOAT_EQ(ui->progressBar->fillAmount, 0.0f);

    w->Step();  // progress, then the file: the upload starts at once
    EXPECT_FALSE(ui->isExportingGif);
    // The path comes from the scripted export answer, and the upload below must send that same
    // file.
    EXPECT_EQ(ui->gifPath, scripted->exportAnswer.result);
    EXPECT_TRUE(ui->isUploadingGif);
    EXPECT_EQ(ui->statusText->text, "UPLOADING TO GIPHY");
    const auto* up = scripted->LastRequest("UploadToGiphy");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->fields["file"], ui->gifPath);
    EXPECT_EQ(up->fields["tags"], "korvex, mobile, game");
    EXPECT_EQ(up->fields["channel"], false);  // no credentials set: the default upload
    // The upload has already been requested at this point. Holding its answer keeps it pending for
    // a frame, so that the uploading state can be observed.
    scripted->HoldAnswers(true);
    w->Step();
    EXPECT_TRUE(Shown(ui->modal));  // the blocker shows while uploading
    EXPECT_TRUE(Shown(ui->giphyLogo));

    scripted->ReleaseAnswers();
    w->Step();  // progress and the link
    EXPECT_FALSE(ui->isUploadingGif);
    EXPECT_EQ(ui->giphyUrl, "https://giphy.com/gifs/abc123");
    EXPECT_TRUE(log.Contains("Giphy URL: https://giphy.com/gifs/abc123"));
    EXPECT_TRUE(Shown(ui->toolbar));
    EXPECT_FALSE(Shown(ui->statusbar));
    // No second Share call was made; the arriving link opened the sharing by itself.
    ASSERT_NE(scripted->LastRequest("ShareURL"), nullptr);
    EXPECT_EQ(scripted->LastRequest("ShareURL")->fields["url"], "https://giphy.com/gifs/abc123");
    // The flags and the toolbar change as soon as the answer arrives, but the blocker is checked
    // one frame later, so this step has to stay.
    w->Step();
    EXPECT_FALSE(Shown(ui->modal));

    ui->Share();  // the stored link at once
    // The count goes from 1 to 2 without a step in between, while export and upload both stay at
    // 1.
    EXPECT_EQ(scripted->CountRequests("ShareURL"), 2);
    EXPECT_EQ(scripted->CountRequests("ExportGif"), 1);
    EXPECT_EQ(scripted->CountRequests("UploadToGiphy"), 1);
}

// Checks what the screen keeps after a failure: the exported file stays, the link stays empty, and
// that pair sends the next Share straight to the upload.
TEST_F(ShareScreen, AFailedUploadAlertsAndTheNextShareRetriesWithoutExporting) {
    ui->AnimClip = services::servicestest::SyntheticClip(8, 8, 4, 15);
    scripted->uploadAnswer.succeeds = false;
    scripted->uploadAnswer.error = "HTTP 500: try later";
    Open();
    ui->Share();
    // The first step finishes the export and starts the upload; the second brings the upload's
    // failure.
    w->Step();
    w->Step();
    EXPECT_FALSE(ui->isUploadingGif);
    EXPECT_TRUE(ui->giphyUrl.empty());
    EXPECT_FALSE(ui->gifPath.empty());
    EXPECT_TRUE(Shown(ui->toolbar));
    const auto* alert = scripted->LastRequest("ShowAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->fields["title"], "Upload Failed");
    EXPECT_EQ(alert->fields["message"],
              "Uploading to Giphy has failed with error HTTP 500: try later");

    scripted->uploadAnswer.succeeds = true;
    ui->Share();
    // The retry sends the file exported the first time, and does so inside Share, before any step.
    EXPECT_EQ(scripted->LastRequest("UploadToGiphy")->fields["file"], ui->gifPath);
    // One step is enough this time because there is no export to wait for.
    w->Step();
    EXPECT_EQ(ui->giphyUrl, scripted->uploadAnswer.result);
    EXPECT_EQ(scripted->CountRequests("ExportGif"), 1);
    EXPECT_EQ(scripted->CountRequests("UploadToGiphy"), 2);
    // The failed attempt shared nothing, so the retry's link is the only one.
    EXPECT_EQ(scripted->CountRequests("ShareURL"), 1);
}

TEST_F(ShareScreen, AChannelUploadSendsTheCredentialsButNeverTracesThem) {
    // With a user name and a key both set, the upload goes to a channel; the chain test above
    // leaves them unset and gets channel false.
    sharer->giphyUsername = "beadline-channel";
    sharer->giphyApiKey = "s3cr3t-KEY-value";
    ui->AnimClip = services::servicestest::SyntheticClip(8, 8, 4, 15);
    Open();
    ui->Share();
    w->Step();
    w->Step();
    EXPECT_EQ(scripted->LastRequest("UploadToGiphy")->fields["channel"], true);
    // The trace may say that a channel was used but not which one or with what key. Searching the
    // full dump of each line also covers fields added later.
    for (const auto& line : scripted->lines()) {
        EXPECT_EQ(line.fields.dump().find("s3cr3t-KEY-value"), std::string::npos) << line.call;
        EXPECT_EQ(line.fields.dump().find("beadline-channel"), std::string::npos) << line.call;
    }
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find("s3cr3t-KEY-value"), std::string::npos) << line.text;
}

TEST_F(ShareScreen, AFailedExportGivesTheToolbarBack) {
    ui->AnimClip = services::servicestest::SyntheticClip(8, 8, 4, 15);
    // The scripted failure has to be in place before Share asks for the export.
    scripted->exportAnswer.succeeds = false;
    scripted->exportAnswer.error = "disk full";
    Open();
    ui->Share();
    w->Step();
    // The second step gives the blocker a frame to follow the ended export, as it does after an
    // upload.
    w->Step();
    EXPECT_FALSE(ui->isExportingGif);
    EXPECT_FALSE(Shown(ui->modal));
    EXPECT_TRUE(Shown(ui->toolbar));
    // No path is stored for a failed export, so there is no file to upload and the chain stops
    // here.
    EXPECT_TRUE(ui->gifPath.empty());
    EXPECT_TRUE(log.Contains("disk full"));
    EXPECT_EQ(scripted->CountRequests("UploadToGiphy"), 0);
}

TEST_F(ShareScreen, AttributionMarkShowsOnlyWhileExportingWhenAsked) {
    sharer->enableAttributionMark = true;
    ui->AnimClip = services::servicestest::SyntheticClip(8, 8, 4, 15);
    // Held answers keep the export unfinished through the step below; otherwise it would end in
    // that step and the mark could not be seen.
    scripted->HoldAnswers(true);
    Open();
    ui->Share();
    w->Step();
    EXPECT_TRUE(Shown(ui->qpLogo));
    scripted->ReleaseAnswers();
    // After the release, two steps let the export end and the upload after it run, by which time
    // the mark has to be hidden again.
    w->Step();
    w->Step();
    EXPECT_FALSE(Shown(ui->qpLogo));
}

}  // namespace
