// The game started on photos it stored earlier that became image bombs: a few hundred bytes whose
// header declares more pixels than the bound of every image (64 megapixels). The game must start as
// quickly as ever and fall back exactly as it does when the file is missing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HostImages.h"
#include "felt/backend/ImageFile.h"
#include "support/ForgedImages.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string errors;
};

Outcome runScript(const std::string& dir, const std::string& script) {
    std::ofstream(dir + "/play.script") << script;
    const std::string command = std::string(TAVOLIN8_BINARY) + " --headless --data-dir " + dir +
                                "/data --script " + dir + "/play.script >/dev/null 2>" + dir + "/stderr.txt";
    const int status = std::system(command.c_str());
    std::stringstream errors;
    errors << std::ifstream(dir + "/stderr.txt").rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

TEST(ImageBomb, AStoredPhotoDeclaringTooManyPixelsFallsBackAsAMissingOne) {
    const fs::path dir = fs::temp_directory_path() / "tavolin8-image-bomb";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string png = (dir / "small.png").string(), jpeg = (dir / "small.jpg").string();
    ASSERT_TRUE(felt::saveImagePng(felt::Image(90, 128, {200, 30, 40, 255}), png));
    ASSERT_TRUE(hosttest::writeJpeg(felt::Image(90, 128, {200, 30, 40, 255}), jpeg));

    const struct {
        const char* name;
        std::string source;  // "" for no file at all
    } cases[] = {{"missing.png", ""}, {"bomb.png", png}, {"bomb.jpg", jpeg}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string photo = (dir / c.name).string();
        if (!c.source.empty())
            hosttest::writeBytes(photo, testsupport::withDeclaredSize(hosttest::readBytes(c.source), 8001, 8000));
        // A photo table and a photo card back, both the file; the game falls back to a table without
        // a picture and to the first preset card back (and forgets the photo card back).
        const Outcome outcome = runScript(dir.string(), "set bgTypeKey int 4\n"
                                                        "set back_img_key string " + photo + "\n"
                                                        "set cardBgTypeKey int 4\n"
                                                        "set p_card_img_key string " + photo + "\n"
                                                        "idle\n"
                                                        "expect /game/table/background == \"\"\n"
                                                        "expect /game/table/cardBack == \"card_back.png\"\n"
                                                        "expect /settings/cardBgTypeKey == 0\n"
                                                        "tap-node themes\n"
                                                        "idle\n"
                                                        "expect /game/dialogs/0/kind == \"themes\"\n"
                                                        "quit\n");
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        if (!c.source.empty()) {
            EXPECT_NE(outcome.errors.find("felt: cannot load " + photo + ": 8001 x 8000 pixels, more than 64000000"),
                      std::string::npos)
                << outcome.errors;
        }
        fs::remove_all(dir / "data");
    }
    fs::remove_all(dir);
}

}  // namespace
