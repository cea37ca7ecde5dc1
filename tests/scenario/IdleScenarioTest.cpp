// What `idle` waits for, through the program: the answers of the worker threads (the card back the
// composer writes, the no-way-back check's search) arrive within it after the same frames in every
// run, and the panels that close by themselves are still open when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "desktop/automation/DealFile.h"
#include "tests/scenario/ProgramFixture.h"
#include "tests/support/PackDeal.h"

using automation::DealFile;
using nlohmann::json;

namespace {

using scenariotest::Outcome;
using scenariotest::readFile;
using IdleScenario = scenariotest::ProgramFixture;

// Winnable; taking the 10 of diamonds and the 3 of spades from the bottom row first loses it.
std::string losableDeal() {
    std::vector<Card> deal = testsupport::pack();
    std::shuffle(deal.begin(), deal.end(), std::mt19937(99));
    return DealFile::format(testsupport::asDealt(std::move(deal)));
}

TEST_F(IdleScenario, IdleWaitsForTheWorkersAndNotForPanelsThatCloseByThemselves) {
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"a notice",
         "idle\n"
         "host pickGalleryError true false\n"
         "idle\n"
         "expect /game/dialogs/0/kind == \"save-error\"\n"
         "dump d.json\n"
         "frames 200\n"  // it still closes by itself
         "expect /game/dialogs == []\n"},
        {"the composer's card back",
         "idle\n"
         "host selectedColor true 10 20 30\n"
         "idle\n"
         "expect /settings/c_c_p_key contains \"colored_card.png\"\n"
         "expect /game/dialogs/0/kind == \"photo-card\"\n"
         "expect /game/dialogs/0/texts == [\"Image saved\"]\n"
         "dump d.json\n"
         "frames 200\n"
         "expect /game/dialogs == []\n"},
        {"the no-way-back check",
         "set warnUnwinnableKey bool true\n"
         "idle\n"
         "expect /game/dialogs == []\n"
         "drag-card d10 s03\n"
         "idle\n"
         "expect /game/dialogs/0/kind == \"no-way-back\"\n"
         "expect /game/dialogs/0/texts/0 contains \"1 undo leads back\"\n"
         "dump d.json\n"},
        {"idle workers",
         "idle workers\n"  // nothing works on a thread: the deal still flies
         "expect /game/moveStatus == \"NONE\"\n"
         "idle\n"
         "host selectedColor true 1 2 3\n"
         "idle workers\n"
         "expect /settings/c_c_p_key contains \"colored_card.png\"\n"
         "expect /game/dialogs/0/texts == [\"Image saved\"]\n"
         "dump d.json\n"},
    };
    const std::string deal = file("deal.txt", losableDeal()).string();
    for (const auto& c : cases) {
        // Twice: the dumps are the same, frame for frame, however long the workers took.
        json dumps[2];
        for (int run = 0; run < 2; ++run) {
            const std::string data = "data-" + std::to_string(&c - cases) + "-" + std::to_string(run);
            const Outcome o = ProgramFixture::run(
                {"--lang", "en", "--deal", deal, "--script", file("s.txt", c.script).string()}, "", data);
            ASSERT_EQ(o.status, 0) << c.what << ": " << o.err;
            std::string text = readFile(dir / "d.json");
            // The card back's path names the data directory.
            const std::string folder = (dir / data).string();
            for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "DATA");
            dumps[run] = json::parse(text);
        }
        EXPECT_EQ(dumps[0], dumps[1]) << c.what << ": " << json::diff(dumps[0], dumps[1]).dump(1);
    }
}

}  // namespace
