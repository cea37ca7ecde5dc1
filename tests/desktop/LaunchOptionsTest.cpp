/*
 * Checks the parsing of the launcher's command line without starting the game. The parser returns
 * options together with an error text, which is empty when the arguments were accepted.
 */
#include "desktop/LaunchOptions.h"

#include <gtest/gtest.h>

using desktop::parseLaunchOptions;

TEST(LaunchOptions, AcceptsEveryFlagInBothForms) {
    auto parsed = parseLaunchOptions({"--headless", "--frames", "10", "--screenshot=out.png", "--data-dir",
                                      "/tmp/d", "--lang", "ja", "--verbose", "--deal", "d.txt"});
    // Fatal, since the options mean little once parsing has failed.
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ(parsed.options.frames, 10);
    EXPECT_EQ(parsed.options.screenshot, "out.png");
    EXPECT_EQ(parsed.options.dataDir, "/tmp/d");
    EXPECT_EQ(parsed.options.language, "ja");
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_EQ(parsed.options.deal, "d.txt");
    EXPECT_FALSE(parsed.options.daily);
    // Parsed separately because --daily and --deal refuse each other.
    EXPECT_TRUE(parseLaunchOptions({"--daily", "--headless"}).options.daily);
}

TEST(LaunchOptions, RefusesBadInputWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string messagePart;
    };
    // Covers unknown names, missing or malformed values, a value given to a plain switch, and two
    // options that conflict.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--frames"}, "--frames needs"},
        {{"--frames", "-3"}, "not a number"},
        {{"--frames", "12x"}, "not a number"},
        {{"--lang", "fr"}, "expected ja or en"},
        {{"--screenshot"}, "needs a file name"},
        {{"--data-dir="}, "needs a directory"},
        {{"--headless=yes"}, "unknown option"},
        {{"--daily=yes"}, "unknown option"},
        {{"--daily", "--deal", "d.txt"}, "--daily and --deal both name the first deal"},
    };
    for (const auto& c : cases) {
        auto parsed = parseLaunchOptions(c.args);
        // Only part of the message is matched, so its wording can grow around that part.
        EXPECT_NE(parsed.error.find(c.messagePart), std::string::npos) << c.args[0] << ": " << parsed.error;
    }
}
