// "Hints lead to a win" and "Take me back" through the program itself: seeded winnable deals won by
// pressing Hint and playing only what it shows (play-hint), and the no-way-back notice's button
// taking a lost game back, undo by undo, to the position the solver calls winnable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "desktop/automation/DealFile.h"
#include "tests/support/PackDeal.h"
#include "solver/Position.h"
#include "solver/Solver.h"
#include "tests/scenario/ProgramFixture.h"

using automation::DealFile;
using nlohmann::json;
using solver::Position;
using solver::Spot;
using solver::Step;
using solver::Verdict;

namespace {

using scenariotest::Outcome;

// The pack shuffled by `seed`: the pyramid first, then the stock.
std::vector<Card> seededDeal(std::uint32_t seed) {
    // The generator's numbers are fixed by the C++ standard, but how std::shuffle uses them is
    // not, so a seed can give another deal with another standard library. The tests therefore
    // search for a suitable seed instead of naming one.
    std::vector<Card> deal = testsupport::pack();
    std::mt19937 rng(seed);
    std::shuffle(deal.begin(), deal.end(), rng);
    return deal;
}

// Builds the script command that lays out this deal, with the cards in the same order that
// Position::fromDeal receives, so solver and program look at the same table.
std::string dealLine(const std::vector<Card>& deal) {
    std::string line = "deal";
    for (const Card& card : deal) line += " " + DealFile::cardName(card);
    return line + "\n";
}

class HintsScenario : public scenariotest::ProgramFixture {
protected:
    // A fresh data directory for every run.
    Outcome run(const std::string& script, const std::string& language = "en") {
        // The counter goes up before use, giving data1, data2 and so on. Settings and counters
        // saved by one run cannot reach the next, which is why a test may expect clearCntKey to be
        // 1 after each won deal.
        return ProgramFixture::run({"--lang", language, "--script", "-"}, script,
                                   "data" + std::to_string(++runs));
    }
    int runs = 0;
};

TEST_F(HintsScenario, SeededWinnableDealsAreWonByPlayingOnlyWhatHintShows) {
    // The first five winnable seeds; TAVOLIN8_HINT_DEALS asks for more (a longer run of the same).
    const char* env = std::getenv("TAVOLIN8_HINT_DEALS");
    // Text that is not a number reads as 0 and is raised to 1, so at least one deal is played. The
    // seed limit grows with the count: for 5 deals it is 20 * 5 + 40 = 140, so seeds 1 to 139 are
    // tried.
    const int wanted = env ? std::max(1, std::atoi(env)) : 5;
    int won = 0;
    for (std::uint32_t seed = 1; won < wanted && seed < 20u * static_cast<std::uint32_t>(wanted) + 40; ++seed) {
        const std::vector<Card> deal = seededDeal(seed);
        const solver::Result line = solver::solve(*Position::fromDeal(deal));
        // Any verdict but WINNABLE skips the seed, so a deal the solver did not settle is not
        // played either.
        if (line.verdict != Verdict::WINNABLE) continue;
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << ", a line of " << line.line.size() << " steps");
        // One hint for every step of one winning line: each hint is a winning one, the next follows
        // the one before, and the last takes the apex.
        std::string script = "set winningHintsKey bool true\n" + dealLine(deal) + "idle\n";
        // The number of rounds is the length of the solver's line. If the hints won sooner, a
        // later round would find no winning hint and stop the script; if they took longer, the
        // CLEAR check after the loop would fail.
        for (std::size_t i = 0; i < line.line.size(); ++i)
            script +=
                "tap-node hint\n"
                "idle workers\n"
                "expect /game/hint/winning == true\n"
                "play-hint\n"
                "idle\n";
        script +=
            "expect /game/moveStatus == \"CLEAR\"\n"
            "dump won.json\n";
        const Outcome o = run(script);
        ASSERT_EQ(o.status, 0) << o.err;
        const json state = dump("won.json");
        EXPECT_EQ(state["counters"]["clearCntKey"], 1);
        EXPECT_EQ(state["game"]["dialogs"], json::array()) << "no notice on the way";
        ++won;
    }
    // Without this the test would pass when the seeds ran out before enough deals were found.
    EXPECT_EQ(won, wanted);
}

TEST_F(HintsScenario, PlayHintPlaysTheTableausOwnHintAndRefusesWhenNoneIsShown) {
    // The pack in order: the tableau's hint is the King of diamonds (bottom row, place 4).
    std::vector<Card> pack;
    // Place 4 of the bottom row is card 21 + 4 = 25 counted from 0, because the six rows above
    // hold 1 + 2 + ... + 6 = 21 cards. Card 25 is the thirteenth of the second suit, the King. The
    // order of the Card::Type values matters here.
    for (int suit = Card::CLUBS; suit <= Card::SPADES; ++suit)
        for (int number = 1; number <= 13; ++number) pack.emplace_back(number, static_cast<Card::Type>(suit));
    const Outcome played =
        run(dealLine(pack) +
            "idle\n"
            "tap-node hint\n"
            "idle\n"
            "expect /game/hint == {\"shown\": \"cards\", \"winning\": false, \"waiting\": false, "
            "\"takingBack\": false}\n"
            "play-hint\n"
            "idle\n"
            "expect /game/pyramid/rows/6/4/valid == false\n"
            "expect /game/hint/shown == \"none\"\n"
            "play-hint\n");
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.err.find(":10: play-hint: no hint is shown (press hint first)"), std::string::npos)
        << played.err;
}

TEST_F(HintsScenario, TakeMeBackUndoesTheCountedMovesToAPositionTheSolverCallsWinnable) {
    // A draw, then a losing move whose card has one partner only (a tap plays it), then two draws.
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        std::optional<std::vector<Card>> deal;
        std::string losing;
        // Takes the first seed that fits. The search gives the same deal for both languages, so
        // the two runs differ only in their texts.
        for (std::uint32_t seed = 1; seed < 200 && !deal; ++seed) {
            const std::vector<Card> cards = seededDeal(seed);
            Position position = *Position::fromDeal(cards);
            if (solver::solve(position).verdict != Verdict::WINNABLE) continue;
            position.apply(Step::draw());
            // The draw must leave the game winnable, because this is the position the undos have
            // to come back to.
            if (solver::solve(position).verdict != Verdict::WINNABLE) continue;
            for (const Step& step : position.legalSteps()) {
                // tap-card names a card of the pyramid, so the pair must start from one there.
                if (step.kind != Step::PAIR || step.first.kind != Spot::TABLEAU) continue;
                int partners = 0;
                // The step counts itself, so a total of 1 means that this card has no other
                // partner and a tap leaves no choice.
                for (const Step& other : position.legalSteps())
                    partners +=
                        other.kind == Step::PAIR && (other.first == step.first || other.second == step.first);
                // apply() changes the position it is called on, so the move is tried on a copy and
                // the original stays ready for the next candidate.
                Position next = position;
                // The order matters: the solver is asked only after the move has been applied to
                // the copy. It must say NOT_WINNABLE outright; an unsettled verdict would not
                // guarantee that the notice appears.
                if (partners != 1 || !next.apply(step) ||
                    solver::solve(next).verdict != Verdict::NOT_WINNABLE)
                    continue;
                deal = cards;
                // The name is read from the position before the move, while the card is still on
                // the table.
                losing = DealFile::cardName(*position.openCard(step.first));
                break;
            }
        }
        ASSERT_TRUE(deal) << "no deal with such a losing move";

        const bool ja = std::string(language) == "ja";
        // The doubled backslash puts a backslash and an n into the script, which keeps the expect
        // on one line; its JSON string turns them into the line break of the notice.
        const std::string message =
            ja ? "このゲームはもう勝てません。\\nアンドゥ3回で勝てる局面に戻ります。"
               : "This game can no longer be won.\\n3 undos lead back to a winnable game.";
        // The warning stays off during the four moves, so no notice interrupts them. Undoing the
        // two last draws still leaves the losing pair played, so the way back takes three undos. A
        // single frame after the button catches the taking back while it is under way, and the
        // idle after it lets it finish.
        const Outcome o = run("set winningHintsKey bool true\n" + dealLine(*deal) +
                                  "idle\n"
                                  "tap-node draw\n"
                                  "idle\n"
                                  "tap-card " +
                                  losing +
                                  "\n"
                                  "idle\n"
                                  "tap-node draw\n"
                                  "idle\n"
                                  "tap-node draw\n"
                                  "idle\n"
                                  "expect /game/dialogs == []   # the warning is off\n"
                                  "set warnUnwinnableKey bool true\n"
                                  "tap-node settings\n"
                                  "idle\n"
                                  "key back             # the settings close: the warning starts\n"
                                  "idle\n"
                                  "expect /game/dialogs/0/kind == \"no-way-back\"\n"
                                  "expect /game/dialogs/0/texts contains \"" +
                                  message +
                                  "\"\n"
                                  "dump lost.json\n"
                                  "screenshot take-me-back.png\n"
                                  "tap-node dialog-button 1\n"
                                  "frames 1\n"
                                  "expect /game/hint/takingBack == true\n"
                                  "idle\n"
                                  "expect /game/hint/takingBack == false\n"
                                  "dump back.json\n"
                                  "tap-node hint\n"
                                  "idle workers\n"
                                  "expect /game/hint/winning == true   # the game's solver: winnable\n",
                              language);
        ASSERT_EQ(o.status, 0) << o.err;
        const json lost = dump("lost.json"), back = dump("back.json");
        const json& controls = lost["game"]["dialogs"][0]["controls"];
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0]["title"], ja ? "勝てる局面へ戻る" : "Take me back");
        EXPECT_EQ(controls[0]["touchable"], true);
        // Draw, pair, draw and draw make four moves; three undos leave one, the first draw.
        EXPECT_EQ(lost["game"]["history"]["count"], 4);
        EXPECT_EQ(back["game"]["history"]["count"], 1) << "exactly the three undos the notice counts";
        EXPECT_EQ(back["game"]["history"]["commands"][0], lost["game"]["history"]["commands"][0]);
        EXPECT_EQ(back["game"]["dialogs"], json::array());
        // The table is the one after the first draw, which the solver calls winnable.
        Position afterDraw = *Position::fromDeal(*deal);
        // The expected table is worked out by the solver's own rules from the same deal,
        // independently of the program's undo history.
        afterDraw.apply(Step::draw());
        EXPECT_EQ(back["game"]["stock"]["stackIndex"], afterDraw.cursor);
        EXPECT_EQ(back["game"]["stock"]["waste"]["top"], DealFile::cardName(afterDraw.stock[afterDraw.top]));
        // With the pair put back no pyramid card is missing, so just the seven cards of the bottom
        // row are uncovered.
        EXPECT_EQ(back["game"]["pyramid"]["uncovered"].size(), 7u);
    }
}

}  // namespace
