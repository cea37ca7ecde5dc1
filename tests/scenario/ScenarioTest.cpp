// The tavolin8 program run on scripts, as tests and bug reports use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "desktop/automation/DealFile.h"
#include "felt/io/Plist.h"
#include "tests/scenario/ProgramFixture.h"
#include "tests/support/PackDeal.h"

using automation::DealFile;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using scenariotest::Outcome;
using scenariotest::readFile;
using scenariotest::writeFile;
// A fresh directory per test: scripts, deal files, dumps and the game's data directory.
using Scenario = scenariotest::ProgramFixture;

// The code block that follows `marker` in the manual.
std::string manualBlock(const std::string& marker) {
    const std::string doc = readFile(AUTOMATION_DOC);
    const std::size_t at = doc.find("<!-- worked-example: " + marker + " -->");
    if (at == std::string::npos) return {};
    const std::size_t begin = doc.find("```\n", at) + 4;
    return doc.substr(begin, doc.find("```", begin) - begin);
}

TEST_F(Scenario, TheWorkedExampleOfTheManualRuns) {
    const std::string deal = manualBlock("deal"), script = manualBlock("script");
    ASSERT_FALSE(deal.empty());
    ASSERT_FALSE(script.empty());
    const Outcome o =
        run({"--deal", file("deal.txt", deal).string(), "--script", file("example.txt", script).string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const json state = json::parse(readFile(dir / "state.json"), nullptr, false);
    EXPECT_FALSE(state.is_discarded());
}

TEST_F(Scenario, AFixedDealLandsCardForCardWhereTheFileSaysIt) {
    std::vector<Card> deal = testsupport::pack();
    std::shuffle(deal.begin(), deal.end(), std::mt19937(20240611));

    const Outcome o = run({"--deal", file("deal.txt", DealFile::format(deal)).string(), "--script",
                           file("s.txt", "idle\ndump d.json\n").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const json game = dump("d.json").at("game");

    ASSERT_EQ(game.at("dealOrder").size(), 52u);
    for (std::size_t i = 0; i < 52; ++i) EXPECT_EQ(game["dealOrder"][i], DealFile::cardName(deal[i])) << i;
    std::size_t next = 0;
    for (int row = 0; row < 7; ++row)
        for (int x = 0; x <= row; ++x, ++next) {
            const json& place = game["pyramid"]["rows"][row][x];
            EXPECT_EQ(place["card"], DealFile::cardName(deal[next])) << row << "," << x;
            EXPECT_EQ(place["status"], "OPENED");
            EXPECT_EQ(place["valid"], true);
        }
    for (std::size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(game["stock"]["entries"][i]["card"], DealFile::cardName(deal[28 + i])) << i;
        EXPECT_EQ(game["stock"]["entries"][i]["valid"], true);
    }
    EXPECT_EQ(game["stock"]["remain"], 24);
    EXPECT_EQ(game["stock"]["waste"]["top"], nullptr);

    // The sprites lie where their places are: rows 52 points apart from 780 down, each row centred
    // on the table with the cards one card width apart; the bottom row is the uncovered one.
    std::map<std::pair<int, int>, json> sprites;
    for (const json& card : game["cards"])
        if (card["where"] == "pyramid") sprites[{card["row"], card["place"]}] = card;
    ASSERT_EQ(sprites.size(), 28u);
    const double step = sprites[{1, 1}]["x"].get<double>() - sprites[{1, 0}]["x"].get<double>();
    EXPECT_GT(step, 50);
    next = 0;
    for (int row = 0; row < 7; ++row)
        for (int x = 0; x <= row; ++x, ++next) {
            const json& sprite = sprites[{row, x}];
            EXPECT_EQ(sprite["card"], DealFile::cardName(deal[next]));
            EXPECT_NEAR(sprite["y"].get<double>(), 780 - 52 * row, 0.01) << row << "," << x;
            EXPECT_NEAR(sprite["x"].get<double>(), 320 + step * (x - row / 2.0), 0.01) << row << "," << x;
            EXPECT_EQ(sprite["moving"], false);
        }
    ASSERT_EQ(game["pyramid"]["uncovered"].size(), 7u);
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(game["pyramid"]["uncovered"][x]["card"], DealFile::cardName(deal[21 + x]));
}

TEST_F(Scenario, ARecordingReplaysToTheSameState) {
    // A King, a draw, a pair of the waste card and a pyramid card, a host answer, the background and a
    // restart that resumes the saved game, then a new shuffled game from the menu: the replay must get the
    // shuffle from the recording.
    const std::string script =
        "set soundKey bool false\n"
        "idle\n"
        "tap-card d13\n"
        "idle\n"
        "tap-node draw\n"
        "idle\n"
        "drag-card h03 d10\n"
        "idle\n"
        "host selectedColor false 300 7 -1\n"
        "frames 2\n"
        "expect /settings/c_r_key == 44\n"
        "expect /settings/c_b_key == 255\n"
        "background\n"
        "expect /savedGame == true\n"
        "frames 3\n"
        "foreground\n"
        "restart\n"
        "idle\n"
        "expect /launch == 2\n"
        "expect /game/history/count == 3\n"
        "tap-node new\n"
        "frames 5\n"
        "expect /game/dialogs/0/kind == \"message\"\n"
        "tap-node dialog-button 2\n"
        "idle\n"
        "expect /counters/newGamesKey == 1\n"
        "tap-node hint\n"
        "frames 7\n"
        "dump original.json\n";
    const std::string recording = recordAndReplay(manualBlock("deal"), script);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(recording.rfind("deal c01 c02 c03 ", 0), 0u) << recording.substr(0, 80);

    const json original = dump("original.json"), replayed = dump("replayed.json");
    EXPECT_EQ(original["game"]["history"]["count"], 0);
    EXPECT_NE(original["game"]["dealOrder"][0], nullptr);
    EXPECT_EQ(original, replayed) << json::diff(original, replayed).dump(1);
}

TEST_F(Scenario, AGameStartedByTheEndOfAnAdvertisementReplaysFrameForFrame) {
    // The advertisement's end starts the new game inside a frame (host answers run first in a frame).
    // The replay must start it before that same frame, or the draw tapped on the first frame after the
    // deal lands while the replayed deal still runs and is lost.
    const std::string script =
        "set newGamesKey int 4\n"
        "idle\n"
        "tap-node new\n"
        "frames 2\n"
        "tap-node dialog-button 2\n"
        "frames 2\n"
        "host adsDismiss\n"
        "frames 1\n"
        "idle\n"
        "down 320 160\n"  // a click on the stock, pressed and released between two frames
        "up 320 160\n"
        "idle\n"
        "dump original.json\n";
    const std::string recording = recordAndReplay(manualBlock("deal"), script);
    ASSERT_FALSE(HasFailure());
    // The answer is not replayed as well: it would start one game more.
    EXPECT_EQ(recording.find("host adsDismiss"), std::string::npos) << recording;

    const json original = dump("original.json"), replayed = dump("replayed.json");
    EXPECT_EQ(original["game"]["history"]["count"], 1);
    EXPECT_EQ(original, replayed) << json::diff(original, replayed).dump(1);
}

TEST_F(Scenario, HeldKeysReplayAsTheyActed) {
    // A held arrow moves the focus on every repeat; a held U undoes once. The recording keeps the
    // repeats apart from presses, or its replay would undo three times.
    const std::string script =
        "set soundKey bool false\n"
        "idle\n"
        "tap-card d13\n"
        "idle\n"
        "tap-node draw\n"
        "idle\n"
        "key-down right\n"
        "key-repeat right\n"
        "key-repeat right\n"
        "key-up right\n"
        "key-down u\n"
        "key-repeat u\n"
        "key-repeat u\n"
        "key-up u\n"
        "idle\n"
        "expect /game/history/count == 1\n"
        "dump original.json\n";
    const std::string recording = recordAndReplay(manualBlock("deal"), script);
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(recording.find("key-repeat u"), std::string::npos) << recording;

    const json original = dump("original.json"), replayed = dump("replayed.json");
    EXPECT_EQ(replayed["game"]["history"]["count"], 1);
    EXPECT_EQ(original["game"]["keyboard"], replayed["game"]["keyboard"]);
    EXPECT_EQ(original, replayed) << json::diff(original, replayed).dump(1);
}

TEST_F(Scenario, TheWheelScrollsTheSettingsAndReplays) {
    // The wheel moves the rows under the pointer: a recording without it would tap another row.
    const std::string script =
        "set soundKey bool false\n"
        "idle\n"
        "tap-node settings\n"
        "idle\n"
        "dump before.json\n"
        "wheel 320 500 -2\n"
        "wheel 320 20 -5\n"  // over the dialog's bar, not its list: nothing scrolls
        "idle\n"
        "dump original.json\n";
    const std::string recording = recordAndReplay(manualBlock("deal"), script);
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(recording.find("wheel 320 500 -2"), std::string::npos) << recording;

    const json before = dump("before.json"), original = dump("original.json"), replayed = dump("replayed.json");
    const json& rowBefore = before["game"]["dialogs"][0]["controls"][0];
    const json& rowAfter = original["game"]["dialogs"][0]["controls"][0];
    EXPECT_FLOAT_EQ(rowAfter["y"].get<float>() - rowBefore["y"].get<float>(), 2 * 60.0f);
    EXPECT_EQ(original, replayed) << json::diff(original, replayed).dump(1);
}

TEST_F(Scenario, CtrlQSavesAndEndsAsClosingTheWindowDoesAndEscapeLeavesNothing) {
    const fs::path deal = file("deal.txt", manualBlock("deal"));
    const std::string play = "set soundKey bool false\nidle\ntap-node draw\nidle\n";
    // Escape closes how to play, then on the table it does nothing: the script goes on.
    const Outcome escape = run({"--deal", deal.string(), "--script", "-"},
                               play +
                                   "key f1\nidle\nexpect /game/dialogs/0/kind == \"help\"\n"
                                   "key escape\nidle\nexpect /game/dialogs == []\n"
                                   "key escape\nidle\nexpect /game/history/count == 1\n");
    EXPECT_EQ(escape.status, 0) << escape.err;
    // Ctrl+Q: the game ends with its draw saved; nothing but a restart may follow.
    const Outcome quit = run({"--deal", deal.string(), "--script", "-"},
                             play + "key-down ctrl\nkey q\n", "quit-data");
    EXPECT_EQ(quit.status, 0) << quit.err;
    const VariantMap saved = felt::plist::readFile((dir / "quit-data" / "cards").string());
    ASSERT_TRUE(saved.count("h")) << "no saved game";
    EXPECT_EQ(saved.at("h").asValueVector().size(), 1u);
    const Outcome after = run({"--deal", deal.string(), "--script", "-"},
                              play + "key-down ctrl\nkey q\nkey-up ctrl\nidle\n", "after-data");
    EXPECT_EQ(after.status, 1);
    EXPECT_NE(after.err.find("the game has ended"), std::string::npos) << after.err;
}

TEST_F(Scenario, CommandsWaitForAnUndoMadeWhileAHintIsShown) {
    // The undo keeps the hint's state; the command right after it must still wait for its animation,
    // or the stock takes a card back twice (a waste card left shown over an empty waste, or a crash).
    const struct {
        const char* second;
        int history;
        int stackIndex;
    } cases[] = {
        {"tap-node undo\n", 1, 1},  // the first draw is still to undo
        {"tap-node draw\n", 1, 1},
    };
    for (const auto& c : cases) {
        const std::string script = std::string(
                                       "idle\n"
                                       "tap-node draw\n"
                                       "idle\n"
                                       "tap-node draw\n"
                                       "idle\n"
                                       "tap-node hint\n"
                                       "idle\n"
                                       "expect /game/moveStatus == \"HINT\"\n"
                                       "tap-node undo\n") +
                                   c.second + "idle\nframes 30\ndump d.json\n";
        const Outcome o = run({"--deal", file("deal.txt", manualBlock("deal")).string(), "--script",
                               file("s.txt", script).string()},
                              "", std::string("data-") + std::to_string(&c - cases));
        ASSERT_EQ(o.status, 0) << c.second << o.err;
        const json d = dump("d.json");
        EXPECT_EQ(d["game"]["history"]["count"], c.history) << c.second;
        EXPECT_EQ(d["game"]["stock"]["stackIndex"], c.stackIndex) << c.second;
        EXPECT_EQ(d["game"]["stock"]["waste"]["top"], "h03") << c.second;
        EXPECT_EQ(d["game"]["stock"]["waste"]["second"], nullptr) << c.second;
    }
}

TEST_F(Scenario, ACardBackStillBeingSavedWhenTheGameEndsIsKept) {
    // The chosen colour's card back is written on a worker thread; the game ends (quit, or a restart)
    // a frame later, long before the file is written. The end waits for the save, whose answer
    // reaches the composer: the card back is kept, and the composer with its scene is not left
    // waiting (it held itself and the scene for that answer, which never came: both leaked).
    const std::string opened = "frames 1\nexpect /game/dialogs/0/kind == \"photo-card\"\n";
    const struct {
        const char* name;
        std::string ending;
    } cases[] = {
        {"quit", opened + "quit\n"},
        {"restart", opened + "restart\nexpect /settings/c_c_p_key contains \"colored_card.png\"\n"},
    };
    for (const auto& c : cases) {
        const std::string data = std::string("data-") + c.name;
        const Outcome o = run({"--deal", file("deal.txt", manualBlock("deal")).string(), "--script",
                               file("s.txt", "idle\nhost selectedColor true 10 20 30\n" + c.ending).string()},
                              "", data);
        ASSERT_EQ(o.status, 0) << c.name << o.err;
        EXPECT_NE(readFile(dir / data / "settings.plist").find("colored_card.png"), std::string::npos) << c.name;
    }
}

TEST_F(Scenario, ExitStatusAndMessageNameTheFileAndLine) {
    const std::string deal = manualBlock("deal");
    const struct {
        const char* script;
        bool withDeal;
        int status;
        const char* message;
    } cases[] = {
        {"idle\nframes x\ndump d.json\n", true, 2, "s.txt:2: frames: not a number of frames: 'x'"},
        {"idle\nexpect /game/stock/remain == 23\ndump d.json\n", true, 1,
         "s.txt:2: expect /game/stock/remain == 23 failed: actual 24"},
        {"idle\nexpect /game/nothing == 1\n", true, 1,
         "s.txt:2: expect /game/nothing == 1 failed: the dump has no value"},
        {"idle\ntap-card s13\n", true, 1, "s.txt:2: tap-card: s13 is not on the table"},  // in the stock
        {"idle 0\n", true, 1, "s.txt:1: idle: still busy after 0 frames"},
        {"tap-node dialog-button 2\n", true, 1, "s.txt:1: tap-node: no dialog is open"},
        {"idle\nkey back\nframes 1\n", true, 1, "s.txt:3: the game has ended"},
        {"idle\nkey back\nrestart\nidle\nexpect /game/history/count == 0\n", true, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--script", file("s.txt", c.script).string()};
        if (c.withDeal) args.insert(args.begin(), {"--deal", file("deal.txt", deal).string()});
        const Outcome o = run(args, "", std::string("data-") + std::to_string(&c - cases));
        EXPECT_EQ(o.status, c.status) << c.script << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.script << " -> " << o.err;
    }
}

TEST_F(Scenario, HostRequestsAreLoggedAndAnswersReachTheRunningGame) {
    // The fifth new game waits for the advertisement; the script is the host that closes it.
    const std::string script =
        "set newGamesKey int 4\n"
        "idle\n"
        "tap-node new\n"
        "frames 2\n"
        "tap-node dialog-button 2\n"
        "frames 2\n"
        "expect /host-log/0 == {\"name\": \"dispInterstitialAds\", \"args\": [], \"delivered\": false}\n"
        "expect /game/dealOrder/0 == \"c01\"\n"
        "expect /counters/newGamesKey == 4\n"
        "host adsDismiss\n"
        "expect /game/dealOrder/0 == \"c01\"\n"  // queued: not carried out before the next frame
        "frames 1\n"
        "idle\n"
        "expect /game/moveStatus == \"MOVE\"\n"
        "expect /game/history/count == 0\n"
        "dump d.json\n";
    const Outcome o = run({"--deal", file("deal.txt", manualBlock("deal")).string(), "--script",
                           file("s.txt", script).string()});
    ASSERT_EQ(o.status, 0) << o.err;
    // A shuffle replaced the fixed deal, the pack in order.
    json pack = json::array();
    for (const char suit : {'c', 'd', 'h', 's'})
        for (int number = 1; number <= 13; ++number)
            pack.push_back(std::string(1, suit) + (number < 10 ? "0" : "") + std::to_string(number));
    const json deal = dump("d.json")["game"]["dealOrder"];
    EXPECT_EQ(deal.size(), 52u);
    EXPECT_NE(deal, pack);
}

TEST_F(Scenario, AWonGameShowsTheClearDisplayAndKeepsItsBestTime) {
    // Every row of this pyramid empties by Kings and pairs of its own cards, bottom row first.
    const std::string deal =
        "s13\n"
        "d06 d07\n"
        "h13 d05 d08\n"
        "d03 d10 d04 d09\n"
        "d13 d01 d12 d02 d11\n"
        "c04 c09 c05 c08 c06 c07\n"
        "c13 c01 c12 c02 c11 c03 c10\n"
        "h01 h02 h03 h04 h05 h06 h07 h08 h09 h10 h11 h12\n"
        "s01 s02 s03 s04 s05 s06 s07 s08 s09 s10 s11 s12\n";
    std::string script = "idle\n";
    for (const char* card : {"c13", "c01", "c02", "c03", "c04", "c05", "c06", "d13", "d01", "d02", "d03",
                             "d04", "h13", "d05", "d06", "s13"})
        script += std::string("tap-card ") + card + "\nidle\n";
    script +=
        "frames 120\n"
        "dump won.json\n"
        "background\n"
        "expect /savedGame == false\n"  // a won game is not saved
        "restart\n"
        "idle\n"
        "expect /game/moveStatus == \"MOVE\"\n"
        "expect /bestTimes/times/0 > 0\n"
        "expect /counters/clearCntKey == 1\n";
    const Outcome o =
        run({"--deal", file("deal.txt", deal).string(), "--script", file("s.txt", script).string()});
    ASSERT_EQ(o.status, 0) << o.err;

    const json won = dump("won.json");
    const json& game = won["game"];
    EXPECT_EQ(game["moveStatus"], "CLEAR");
    EXPECT_EQ(game["clear"]["shown"], true);
    EXPECT_EQ(game["rankIndex"], 0);
    EXPECT_EQ(game["history"]["count"], 16);
    EXPECT_EQ(game["buttons"]["undo"]["enabled"], false);
    EXPECT_EQ(game["buttons"]["hint"]["enabled"], false);
    EXPECT_EQ(game["stockCounter"]["shown"], false);
    ASSERT_EQ(won["bestTimes"]["times"].size(), 1u);
    const std::string best = game["clock"]["text"];
    // The time line and the five best-time lines; this game's time is the red first one.
    ASSERT_EQ(game["clear"]["lines"].size(), 6u);
    EXPECT_EQ(game["clear"]["lines"][0]["text"], "Time " + best);
    EXPECT_EQ(game["clear"]["lines"][1], (json{{"text", "1st  " + best}, {"red", true}}));
    EXPECT_EQ(game["clear"]["lines"][2], (json{{"text", "2nd  --:--"}, {"red", false}}));
    EXPECT_EQ(won["bestTimes"]["lines"][0], "1st  " + best);
    // The 28 pyramid cards of the deal fall, face up.
    int fallingFaceUp = 0;
    for (const json& card : game["cards"])
        fallingFaceUp += card["where"] == "other" && card["status"] == "OPENED";
    EXPECT_EQ(fallingFaceUp, 28);
    EXPECT_EQ(game["cards"].size(), 28u);
}

TEST_F(Scenario, ABadDealIsRefusedBeforeAnythingRuns) {
    const Outcome o = run({"--deal", file("deal.txt", "c01 c02\nc03 c03\n").string(), "--script",
                           file("s.txt", "dump d.json\n").string()});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("deal.txt:2: entry 4 'c03' repeats entry 3 (line 2)"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "d.json"));
}

TEST_F(Scenario, AScriptFromStandardInputDumpsToStandardOutput) {
    const Outcome o = run({"--script", "-"}, "idle\ndump -\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const json state = json::parse(o.out, nullptr, false);
    ASSERT_FALSE(state.is_discarded()) << o.out.substr(0, 200);
    EXPECT_EQ(state["game"]["moveStatus"], "MOVE");
    EXPECT_EQ(state["game"]["dealOrder"].size(), 52u);

    const Outcome bad = run({"--script", "-"}, "idle\nwait 3\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("<stdin>:2: unknown command 'wait'"), std::string::npos) << bad.err;
}

}  // namespace
