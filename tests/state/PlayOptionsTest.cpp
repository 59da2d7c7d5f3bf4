/*
 * Checks that a player's stored choices win over the default set on the component and survive
 * reopening the world. MakeOptions attaches a fresh component each time, so after the reopening
 * only the saved preferences can carry the choices over.
 */
#include "state/PlayOptions.h"

#include <gtest/gtest.h>

#include "../GameTestSupport.h"

namespace beadline {
namespace {

PlayOptions* MakeOptions(test::GameWorld& w, bool swapDefault = false) {
    auto* go = w->CreateGameObject("Options");
    auto* options = go->AddComponent<PlayOptions>();
    options->swapBalls = swapDefault;
    return options;
}

TEST(PlayOptionsTest, TheDataGivesTheDefaultAndTheStoredChoiceWinsAcrossReopening) {
    test::GameWorld w;
    PlayOptions* options = MakeOptions(w, true);
    EXPECT_TRUE(options->IsSwapOn()) << "the game data's default, nothing stored";
    EXPECT_FALSE(options->IsFairColorsOn());
    EXPECT_FALSE(options->HintShown());
    options->ToggleSwap();
    options->ToggleFairColors();
    options->MarkHintShown();
    w->prefs().Save();
    w.Open();  // the application again, on the same store
    // The default is true again, so the false read next can come only from the store.
    options = MakeOptions(w, true);
    EXPECT_FALSE(options->IsSwapOn());
    EXPECT_TRUE(options->IsFairColorsOn());
    EXPECT_TRUE(options->HintShown());
}

}  // namespace
}  // namespace beadline
