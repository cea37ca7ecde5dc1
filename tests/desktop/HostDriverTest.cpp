// The whole desktop host path headless: the launcher's --pick-colour and --pick-file stand in for the
// choosers, and an automation script plays the theme dialog's colour and photo items.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HostImages.h"
#include "desktop/host/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

TEST(HostDriver, ChoosersAnswerTheScriptedThemeDialog) {
    std::string pattern = (fs::temp_directory_path() / "tavolin8-host-driver-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::string root = pattern;
    const std::string data = root + "/data";
    const std::string photo = root + "/photo.png";
    ASSERT_TRUE(felt::saveImagePng(
        hosttest::paint(
            320, 200,
            [](int x, int y) {
                return felt::Color4B{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255};
            }),
        photo));
    // Theme dialog items: 15 the table colour, 16 the table photo. (The card-back items open the
    // composer, whose save outlives a script that ends at once; HostTest covers them.)
    std::ofstream(root + "/script.txt")
        << "tap-node themes\nidle\n"
        << "tap-node dialog-button 15 item\nidle\n"
        << "expect /settings/c_r_key == 10\nexpect /settings/c_g_key == 20\nexpect /settings/c_b_key == 30\n"
        << "expect /settings/c_c_r_key == 0\n"
        << "tap-node dialog-button 16 item\nidle\n"
        << "expect /settings/back_img_key == \"" << data << "/picked_background.png\"\n"
        << "expect /settings/p_back_s_img_key == \"" << data << "/back_thum.png\"\n"
        << "expect /host-log/0/name == \"showColorPicker\"\n"
        << "expect /host-log/0/delivered == true\n";
    desktop::ChildProcess launcher;
    const auto result = launcher.run({TAVOLIN8_BINARY, "--headless", "--data-dir", data, "--pick-colour",
                                      "10,20,30", "--pick-file", photo, "--script", root + "/script.txt"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_TRUE(fs::exists(data + "/back_thum.png"));
    EXPECT_TRUE(fs::exists(data + "/picked_background.png"));

    // Without the stand-ins a headless game has no chooser: the same taps change nothing.
    std::ofstream(root + "/plain.txt") << "tap-node themes\nidle\ntap-node dialog-button 15 item\nidle\n"
                                       << "expect /settings/c_r_key == 0\n";
    const auto plain = launcher.run(
        {TAVOLIN8_BINARY, "--headless", "--data-dir", root + "/plain", "--script", root + "/plain.txt"});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->exitCode, 0);
    fs::remove_all(root);
}

}  // namespace
