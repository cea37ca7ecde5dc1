// The launcher's stand-ins for the desktop host's choosers.
#include <gtest/gtest.h>

#include "desktop/LaunchOptions.h"

namespace {

using desktop::parseLaunchOptions;

// Parses argument lists built in the test, one option with its value as the next argument and one
// after an equals sign, and checks that an option not given stays unset.
TEST(HostLaunchOptions, PickFileAndColour) {
    auto parsed = parseLaunchOptions({"--pick-file", "/photos/a b.jpg", "--pick-colour=0,128,255"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.pickFile, "/photos/a b.jpg");
    EXPECT_EQ(parsed.options.pickColour, felt::Color3B(0, 128, 255));
    EXPECT_FALSE(parseLaunchOptions({}).options.pickFile);
    EXPECT_FALSE(parseLaunchOptions({}).options.pickColour);

    // Out of range, too few or too many parts, letters, a leading space, wrong separators and an
    // empty value must each give an error naming the option.
    for (const char* bad : {"256,0,0", "-1,0,0", "1,2", "1,2,3,4", "1,2,", "a,b,c", " 1,2,3", "1;2;3", ""}) {
        parsed = parseLaunchOptions({std::string("--pick-colour=") + bad});
        EXPECT_NE(parsed.error.find("--pick-colour"), std::string::npos) << bad;
    }
    EXPECT_NE(parseLaunchOptions({"--pick-file"}).error.find("--pick-file needs"), std::string::npos);
    EXPECT_NE(parseLaunchOptions({"--pick-colour"}).error.find("--pick-colour needs"), std::string::npos);
}

}  // namespace
