// The soak's checker against the dump of a real game at rest, and against that dump with the faults
// the soak is there to catch written into it.
#include "Invariants.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

using nlohmann::json;
using soak::Invariants;

namespace {

// The winnable deal after a King, a draw and the rest that follows: clock running, one waste card.
const json& restingDump() {
    // The game is launched once, on the first call, and the dump is kept for the whole test
    // process. Tests get a const reference and copy it before they edit.
    static const json dump = [] {
        // The process id keeps test processes that run side by side out of each other's data
        // directory.
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("tavolin8-invariants-" + std::to_string(::getpid()));
        // The quoted EOF makes the shell pass the script on unexpanded. Standard error is folded
        // into the same text, so a stray message around the dump would spoil the parse.
        const std::string command = std::string(TAVOLIN8_EXE) + " --headless --data-dir " + dir.string() +
                                    " --deal " + WINNABLE_DEAL + " --script - 2>&1 <<'EOF'\n" +
                                    "idle\ntap-card c13\nidle\ntap-node draw\nidle\ndump -\nEOF\n";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            // A pipe may hand over less than a full buffer, so exactly the n bytes read are
            // appended, until a read gives 0.
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
            ::pclose(pipe);
        }
        std::filesystem::remove_all(dir);
        // With exceptions off, text that is not JSON, or no text at all, gives a discarded value.
        // Each test asserts on that first.
        return json::parse(out, nullptr, false);
    }();
    return dump;
}

// No failures give the empty string, so a test can compare with "" and have the whole list printed
// when it differs.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The reference points into the dump passed in, so an assignment through it edits that dump.
json& cardSprite(json& dump, const std::string& name) {
    for (json& card : dump["game"]["cards"])
        if (card["card"] == name) return card;
    // Static, so that the reference is still valid after the return. The test has already been
    // marked as failed by then.
    static json none;
    ADD_FAILURE() << "no sprite " << name;
    return none;
}

TEST(Invariants, ARealGameAtRestHoldsAndEachFaultIsNamed) {
    const json& base = restingDump();
    ASSERT_FALSE(base.is_discarded()) << "tavolin8 gave no dump";
    // The edits below count on a game in play with its clock running and a card on the waste.
    ASSERT_EQ(base["game"]["moveStatus"], "MOVE");
    ASSERT_EQ(base["game"]["clock"]["running"], true);
    const std::string top = base["game"]["stock"]["waste"]["top"];

    {
        // The untouched dump must pass, or a complaint found in the cases below could come from
        // the base and not from the edit.
        Invariants invariants;
        EXPECT_EQ(joined(invariants.check(base, {0, false, true, "g"})), "");
    }

    // Each case writes one fault into a copy of the dump. The named text is looked for as a part
    // of the output, so further complaints caused by the same edit do no harm.
    const struct {
        const char* fault;
        std::function<void(json&)> edit;
        const char* named;
    } cases[] = {
        {"a pyramid card dealt again in the stock",
         [](json& d) { d["game"]["stock"]["entries"][5]["card"] = d["game"]["dealOrder"][0]; },
         "stock entry 5 is"},
        {"a place whose sprite went", [](json& d) { d["game"]["cards"].erase(0); }, "has no sprite"},
        {"a card taken without a record",
         [](json& d) {
             // The place is emptied and its sprite removed as well, so that table and model agree.
             // What remains wrong is that the card is gone with nothing to account for it.
             json& place = d["game"]["pyramid"]["rows"][6][0];
             place["valid"] = false;
             json& cards = d["game"]["cards"];
             for (auto it = cards.begin(); it != cards.end(); ++it)
                 if ((*it)["card"] == place["card"]) {
                     // Erasing invalidates the iterator, so the loop has to stop here.
                     cards.erase(it);
                     break;
                 }
         },
         "cards not accounted for"},
        {"a sprite left over at rest", [&](json& d) { cardSprite(d, top)["where"] = "other"; }, "left behind at rest"},
        {"a sprite still moving at rest", [&](json& d) { cardSprite(d, top)["moving"] = true; }, "still moving"},
        {"the history's count", [](json& d) { d["game"]["history"]["count"] = 7; }, "history count 7"},
        {"the stock's count", [](json& d) { d["game"]["stock"]["remain"] = 24; }, "stock remain 24"},
        {"the shown waste", [](json& d) { d["game"]["stock"]["waste"]["top"] = "s13"; }, "top waste card s13"},
        {"the undo button", [](json& d) { d["game"]["buttons"]["undo"]["enabled"] = false; }, "undo enabled"},
        {"the stock counter", [](json& d) { d["game"]["stockCounter"]["text"] = "24"; }, "stock counter shows 24"},
        {"the uncovered list", [](json& d) { d["game"]["pyramid"]["uncovered"].erase(0); }, "uncovered list"},
        {"a won game with the clock on",
         [](json& d) { d["game"]["moveStatus"] = "CLEAR"; },
         "the clock runs on the clear display"},
        {"the pause button with the clock off",
         [](json& d) {
             d["game"]["clock"]["running"] = false;
             d["game"]["buttons"]["pause"]["enabled"] = true;
         },
         "pause button is enabled"},
    };
    for (const auto& c : cases) {
        // A copy for each case keeps the faults from adding up.
        json dump = base;
        c.edit(dump);
        Invariants invariants;
        const std::string found = joined(invariants.check(dump, {0, false, true, "g"}));
        EXPECT_NE(found.find(c.named), std::string::npos) << c.fault << ": " << found;
    }
}

TEST(Invariants, TheClockCountsOnlyFramesOfPlayWhileItRuns) {
    const json& base = restingDump();
    ASSERT_FALSE(base.is_discarded());
    const double t = base["game"]["time"];
    const struct {
        const char* what;
        double later;       // the time of the second dump
        int frames;         // frames between the dumps
        bool background;
        bool clockStopped;  // in both dumps
        const char* named;  // nullptr: no fault
    } cases[] = {
        {"a frame's worth", t + 1.0 / 60, 1, false, false, nullptr},
        {"less than the frames", t + 0.5, 60, false, false, nullptr},
        {"no frame", t + 0.1, 0, false, false, "without a frame"},
        {"more than the frames", t + 1, 2, false, false, "in 2 frames"},
        {"in the background", t + 0.5, 60, true, false, "in the background"},
        {"stopped", t + 0.5, 60, false, true, "with the clock stopped"},
        {"backwards", t - 1, 60, false, false, "time went back"},
    };
    for (const auto& c : cases) {
        json first = base, second = base;
        second["game"]["time"] = c.later;
        // Both dumps get the pause button turned off along with the clock, because an enabled
        // button beside a stopped clock is a fault of its own and would hide the one tested.
        for (json* d : {&first, &second}) {
            if (!c.clockStopped) continue;
            (*d)["game"]["clock"]["running"] = false;
            (*d)["game"]["buttons"]["pause"]["enabled"] = false;
        }
        Invariants invariants;
        // The first dump becomes the reference for the second, and must be without complaint
        // itself.
        ASSERT_EQ(joined(invariants.check(first, {0, false, true, "g"})), "") << c.what;
        const std::string found = joined(invariants.check(second, {c.frames, c.background, true, "g"}));
        if (c.named) {
            EXPECT_NE(found.find(c.named), std::string::npos) << c.what << ": " << found;
        } else {
            EXPECT_EQ(found, "") << c.what;
        }
        // Another game (a new scene) starts its own clock.
        Invariants fresh;
        // The same two times under another game name bring no complaint, not even for the case
        // that goes backwards.
        fresh.check(first, {0, false, true, "g"});
        EXPECT_EQ(joined(fresh.check(second, {0, false, true, "another"})), "") << c.what;
    }
}

TEST(Invariants, CountersOnlyGoDownByTheStatisticsReset) {
    json before = restingDump();
    ASSERT_FALSE(before.is_discarded());
    before["counters"]["playCntKey"] = 5;
    before["counters"]["clearCntKey"] = 2;
    before["bestTimes"]["times"] = {30.5, 41.0};
    // In lost one counter slips from 5 to 4 while the rest stays, which is a fault. In reset both
    // counters are 0 and the times are empty, which is what clearing the statistics looks like.
    json lost = before, reset = before;
    lost["counters"]["playCntKey"] = 4;
    reset["counters"]["playCntKey"] = 0;
    reset["counters"]["clearCntKey"] = 0;
    reset["bestTimes"]["times"] = json::array();
    for (const auto& [after, fault] : {std::pair{lost, true}, std::pair{reset, false}}) {
        Invariants invariants;
        invariants.check(before, {0, false, true, "g"});
        // This looks for the one message and does not ask for empty output, so the same line
        // serves the faulty and the allowed case.
        const std::string found = joined(invariants.check(after, {0, false, true, "g"}));
        EXPECT_EQ(found.find("playCntKey went down") != std::string::npos, fault) << found;
    }
    // 41.0 before 30.5 is out of order within a single dump, so a new checker finds it without an
    // earlier dump to compare with.
    json unsorted = before;
    unsorted["bestTimes"]["times"] = {41.0, 30.5};
    EXPECT_NE(joined(Invariants().check(unsorted, {0, false, true, "g"})).find("best times"), std::string::npos);
}

}  // namespace
