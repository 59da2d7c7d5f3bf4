/*
 * Checks the parsing of arguments into settings without starting the game. Refused argument lists
 * must return false with a message containing a given fragment, one full list must fill the fields
 * it names, and the usage text must mention each option. Each test passes its arguments directly
 * as a list, without a program name in front.
 */
#include <gtest/gtest.h>

#include "game/tools/CommandLine.h"

namespace beadline {
namespace {

// A fragment rather than the whole message is compared, so wording around it can change freely.
struct BadCase {
    std::vector<std::string> args;
    const char* fragment;  // the message names the fault
};

TEST(CommandLineTest, RefusesBadArgumentsWithAMessageNamingThem) {
    const BadCase cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"--seed"}, "missing value for --seed"},
        {{"--seed", "12x"}, "'12x'"},
        {{"--seed", "-1"}, "--seed"},
        {{"--frames", "0"}, "--frames expects a positive"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--frames", "3", "--seconds", "1"}, "cannot be used together"},
        {{"--at", "2"}, "--at needs --screenshot"},
        {{"--screenshot", ""}, "empty value"},
        {{"--set", "timeSpeedUp=1"}, "COMPONENT.FIELD=VALUE"},
        {{"--set", "GameManager.=1"}, "COMPONENT.FIELD=VALUE"},
        {{"--watch"}, "--watch needs --level-file"},
        {{"--runs", "3"}, "--runs needs --autoplay"},
        {{"--max-seconds", "60"}, "--max-seconds needs --autoplay"},
        {{"--autoplay", "--max-seconds", "0"}, "--max-seconds expects a positive"},
        {{"--measure-from", "-1"}, "--measure-from expects"},
        {{"--record", "a", "--replay", "b"}, "cannot be used together"},
    };
    // Each case gets a fresh CommandLine and error, so nothing parsed earlier can satisfy a check.
    for (const BadCase& c : cases) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(c.args, cl, error)) << c.args[0];
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(CommandLineTest, ReadsARunOfTheGame) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(
        CommandLine::Parse({"--headless", "--autoplay", "--runs", "5", "--seed", "42", "--trace",
                            "run.jsonl", "--set", "GameManager.speedUp=2", "--set",
                            "CoinManager.initialCoins=7", "--screenshot", "out.png", "--at", "20"},
                           cl, error))
        << error;
    EXPECT_TRUE(cl.headless);
    // The list has no option for starting a run, so this flag must follow from --autoplay.
    EXPECT_TRUE(cl.autostart) << "the bot needs a run to play";
    EXPECT_EQ(cl.runs, 5u);
    EXPECT_EQ(cl.seed, 42u);
    EXPECT_EQ(cl.trace, "run.jsonl");
    // Repeated --set options must pile up in the order given, not replace each other.
    EXPECT_EQ(cl.sets,
              (std::vector<std::string>{"GameManager.speedUp=2", "CoinManager.initialCoins=7"}));
    EXPECT_DOUBLE_EQ(*cl.screenshotAt, 20.0);
}

TEST(CommandLineTest, UsageListsEveryOption) {
    std::string usage = CommandLine::Usage();
    // Takes the names from the option table itself, so a new entry is covered without a change
    // here.
    for (const auto& o : CommandLine::Options())
        EXPECT_NE(usage.find(o.name), std::string::npos) << o.name;
}

}  // namespace
}  // namespace beadline
