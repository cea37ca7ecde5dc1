// The extras through the program itself: a whole deal won by keyboard alone, a deal code copied in
// the settings and pasted on the table by keys, and the launcher's --deal-code.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/automation/DealFile.h"
#include "store/DealCode.h"
#include "tests/scenario/ProgramFixture.h"

using automation::DealFile;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The test data is found from the path the compiler was given for this source, not from the
// directory the program runs in.
const fs::path kHere = fs::path(__FILE__).parent_path();
const fs::path kWinnableDeal = kHere.parent_path() / "data" / "winnable.deal";

using scenariotest::Outcome;
using scenariotest::readFile;

// Its run() hides the base fixture's, so every test here gets English texts without asking for
// them; the expectations on dialog texts depend on that.
class ExtrasScenario : public scenariotest::ProgramFixture {
protected:
    // tavolin8 headless in English, in the test's directory with its own data directory; `script`
    // on stdin.
    Outcome run(std::vector<std::string> args, const std::string& script) {
        args.insert(args.begin(), {"--lang", "en"});
        // The call has to name the base class: a plain run(args, script) would call this method
        // again without end.
        return ProgramFixture::run(std::move(args), script);
    }
};

// The code is computed from the deal file instead of being written out here, so the tests follow
// the file if its deal changes. EXPECT is used because gtest's ASSERT macros need a function
// returning void.
std::string winnableCode() {
    const DealFile::Result deal = DealFile::read(kWinnableDeal.string());
    EXPECT_EQ(deal.error, "");
    return DealCode::encode(deal.cards);
}

TEST_F(ExtrasScenario, AWinnableDealIsWonByKeyboardAlone) {
    // The script holds keys, idles and expects only: no touch at all.
    const std::string script = readFile(kHere / "keyboard-win.script");
    // Shows that the script was read and does press Enter; with an empty text the search for
    // touches below would pass without proving anything.
    ASSERT_NE(script.find("key enter"), std::string::npos);
    // The newline before each word ties it to the start of a line, so an argument such as the one
    // in "key up" is not taken for a touch command.
    for (const char* touch : {"tap", "down ", "up ", "move ", "drag"})
        EXPECT_EQ(script.find(std::string("\n") + touch), std::string::npos) << touch;
    const Outcome o = run({"--deal", kWinnableDeal.string(), "--script", "-"}, script);
    ASSERT_EQ(o.status, 0) << o.err;
    // won.json is written by a dump inside the script, so reading it also depends on the script
    // having got that far.
    const json won = json::parse(readFile(dir / "won.json"));
    EXPECT_EQ(won["game"]["clear"]["shown"], true);
    EXPECT_EQ(won["counters"]["clearCntKey"], 1);
    EXPECT_EQ(won["counters"]["playCntKey"], 1) << "the first Enter counted the game as a touch does";
}

TEST_F(ExtrasScenario, ADealCodeCopiedInTheSettingsIsPastedOnTheTableByKeys) {
    const std::string code = winnableCode();
    std::string script = "idle\n"
                         "key s                # the settings\n"
                         "idle\n";
    // The first Down shows the ring on the first control; nine more reach the last row.
    for (int i = 0; i < 10; ++i) script += "key down\n";
    // The focus is checked before each Enter that matters, so a changed order of controls fails at
    // the expect instead of pressing something else. The deal command then lays out the ordered
    // pack, which makes the final dealCode provable: it can match only if the paste replaced that
    // table. The question opens with Cancel focused, so Enter alone would decline it; Right comes
    // first to reach OK.
    script += "expect /game/keyboard/focus/type == \"row\"\n"
              "expect /game/keyboard/focus/tag == 3\n"
              "key enter            # Copy deal code\n"
              "expect /game/dialogs/1/texts == [\"Deal code copied\"]\n"
              "key back\n"
              "idle\n"
              "deal " +
              std::string("c01 c02 c03 c04 c05 c06 c07 c08 c09 c10 c11 c12 c13 d01 d02 d03 d04 d05 d06 d07 d08 "
                          "d09 d10 d11 d12 d13 h01 h02 h03 h04 h05 h06 h07 h08 h09 h10 h11 h12 h13 s01 s02 s03 "
                          "s04 s05 s06 s07 s08 s09 s10 s11 s12 s13\n") +
              "idle\n"
              "key-down ctrl\n"
              "key v\n"
              "key-up ctrl\n"
              "expect /game/dialogs/0/kind == \"message\"\n"
              "expect /game/dialogs/0/texts/0 == \"Play the pasted deal?\"\n"
              "expect /game/keyboard/focus/tag == 1   # Cancel first\n"
              "key right\n"
              "key enter            # OK\n"
              "idle\n"
              "expect /game/dealCode == \"" +
              code +
              "\"\n"
              "expect /game/dialogs == []\n"
              "dump -\n";
    const Outcome o = run({"--deal", kWinnableDeal.string(), "--script", "-"}, script);
    ASSERT_EQ(o.status, 0) << o.err;
    const json state = json::parse(o.out);
    // The winnable deal starts with d03 and the ordered pack with c01, so the first card alone
    // tells the two tables apart.
    EXPECT_EQ(state["game"]["dealOrder"][0], "d03");
    EXPECT_EQ(state["game"]["moveStatus"], "MOVE");
}

TEST_F(ExtrasScenario, TheLauncherStartsTheDealOfACodeAndRefusesABadOne) {
    const std::string code = winnableCode();
    const Outcome good = run({"--deal-code", code, "--script", "-"}, "idle\ndump -\n");
    ASSERT_EQ(good.status, 0) << good.err;
    const json state = json::parse(good.out);
    json expected = json::array();
    // The expected order comes straight from the deal file, so the code has to survive both
    // encoding here and decoding in the program.
    for (const Card& card : DealFile::read(kWinnableDeal.string()).cards) expected.push_back(DealFile::cardName(card));
    EXPECT_EQ(state["game"]["dealOrder"], expected);
    EXPECT_EQ(state["game"]["dealCode"], code);

    std::string typo = code;
    // Picks a letter that differs from the one already there, so the code is certain to change
    // while keeping its length. Only the check character can then give the mistake away.
    typo[5] = typo[5] == 'a' ? 'b' : 'a';
    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--deal-code", typo}, "the check character does not match"},
        {{"--deal-code", code.substr(1)}, "a deal code has 40 characters"},
        {{"--deal-code", "0" + code.substr(1)}, "character 1 is not one of a deal code's"},
        {{"--deal-code", code, "--deal", kWinnableDeal.string()}, "--deal and --deal-code both name the first deal"},
    };
    // Each code breaks one rule at a time: cutting the first character leaves 39, while putting 0
    // in its place keeps 40 and so reaches the complaint about the character. The last case uses a
    // good code, so only the clash of the two options is left to refuse.
    for (const auto& c : bad) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--script", "-"});
        const Outcome o = run(args, "dump d.json\n");
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir / "d.json")) << "nothing ran";
    }
}

}  // namespace
