// The animator's triggers: set until a transition takes one or it is reset, whatever other
// triggers came and went before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/World.h"
#include "engine/ui/Animator.h"

namespace beadline {
namespace {

using namespace engine;

// At 50 characters this does not fit the in-object buffer of the common std::string
// implementations, so its text lives on the heap, unlike the one-letter names it is mixed with.
const char* const kLong = "a trigger whose name is longer than a short string";

// One script of trigger calls, replayed in order on a fresh animator, with the outcome it must
// leave.
struct TriggerCase {
    const char* name;
    std::vector<std::pair<char, std::string>> steps;  // 's': set, 'r': reset
    // Order is free here, since the test only looks names up in it.
    std::vector<std::string> set;                     // what is set afterwards
};

TEST(AnimatorTest, TriggersStaySetUntilResetWhateverCameAndWentBefore) {
    // In the last case the long name is set, then b; the long name is reset, c set, b reset and
    // the long name set again, which leaves c and the long name.
    const std::vector<TriggerCase> cases = {
        {"SetTwiceIsOnce", {{'s', "a"}, {'s', "a"}, {'r', "a"}}, {}},
        {"ResetFirst", {{'s', "a"}, {'s', "b"}, {'s', "c"}, {'r', "a"}}, {"b", "c"}},
        {"ResetMiddle", {{'s', "a"}, {'s', "b"}, {'s', "c"}, {'r', "b"}}, {"a", "c"}},
        {"ResetLast", {{'s', "a"}, {'s', "b"}, {'s', "c"}, {'r', "c"}}, {"a", "b"}},
        {"ResetUnset", {{'s', "a"}, {'r', "b"}}, {"a"}},
        {"SetAgainAfterReset",
         {{'s', "a"}, {'s', "b"}, {'r', "a"}, {'s', "c"}, {'s', "a"}},
         {"a", "b", "c"}},
        {"LongNameInAReusedPlace",
         {{'s', kLong}, {'s', "b"}, {'r', kLong}, {'s', "c"}, {'r', "b"}, {'s', kLong}},
         {"c", kLong}},
    };
    // Must list every name the cases use: each is queried after each case, so a trigger wrongly
    // left set is caught as well as one lost.
    const std::vector<std::string> names = {"a", "b", "c", kLong};
    for (const TriggerCase& c : cases) {
        // A new world per case keeps triggers from carrying over. It is never stepped and has no
        // transitions, so only the calls below change what is set.
        World world;
        auto* animator = world.CreateGameObject("animated")->AddComponent<Animator>();
        for (const auto& [op, name] : c.steps) {
            if (op == 's')
                animator->SetTrigger(name);
            else
                animator->ResetTrigger(name);
        }
        for (const std::string& name : names) {
            const bool expected = std::find(c.set.begin(), c.set.end(), name) != c.set.end();
            EXPECT_EQ(animator->IsTriggerSet(name), expected) << c.name << ": " << name;
        }
    }
}

// A transition takes its trigger; one no transition takes stays set, and the places of the
// taken ones serve the next triggers.
TEST(AnimatorTest, ATransitionTakesItsTriggerAndLeavesTheOthersSet) {
    World world;
    auto* animator = world.CreateGameObject("button")->AddComponent<Animator>();
    animator->AddState(AnimState::Idle("Idle"));
    animator->AddState(AnimState::Idle("Active"));
    animator->AddTransition("activate", "Active");
    animator->AddTransition("deactivate", "Idle");
    animator->Play("Idle");
    world.Step();
    EXPECT_EQ(animator->currentState(), "Idle");

    // Set ahead of "activate" and named by no transition, so it stays pending while other triggers
    // are taken around it.
    animator->SetTrigger("unknown");
    animator->SetTrigger("activate");
    world.Step();
    EXPECT_EQ(animator->currentState(), "Active");
    EXPECT_FALSE(animator->IsTriggerSet("activate"));
    EXPECT_TRUE(animator->IsTriggerSet("unknown"));

    // Each round starts and ends in Active, so three rounds set and take six more triggers while
    // "unknown" stays set.
    for (int i = 0; i < 3; ++i) {
        animator->SetTrigger("deactivate");
        world.Step();
        EXPECT_EQ(animator->currentState(), "Idle") << i;
        animator->SetTrigger("activate");
        world.Step();
        EXPECT_EQ(animator->currentState(), "Active") << i;
    }
    EXPECT_FALSE(animator->IsTriggerSet("deactivate"));
    EXPECT_FALSE(animator->IsTriggerSet("activate"));
    EXPECT_TRUE(animator->IsTriggerSet("unknown"));
}

}  // namespace
}  // namespace beadline
