/*
 * Checks a JSON dump of the game against the rules it has to keep and returns one line of text per
 * broken rule, so an empty list means that none was found broken. Invariants::check tests the
 * counters and best times first, passes the game to checkTable, and then compares the clock with
 * the one of the previous dump. The table rules need a single dump, but counters_ and clock_ carry
 * over from call to call, so dumps must be passed in the order they were taken. A Report gathers
 * the lines, and checking goes on after a failure unless later steps depend on what failed.
 */
#include "Invariants.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace soak {

using nlohmann::json;

namespace {

constexpr int kRows = 7;
// Seven rows of 1 to 7 places make 28, and with the 24 of the stock that is the whole pack of 52.
constexpr int kPyramid = 28;
constexpr int kStock = 24;
constexpr std::size_t kHistoryLimit = 5000;  // the history drops its oldest moves beyond this
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kNoCard = -2;  // a command's position of "no second card" (a King taken alone)

const std::set<std::string> kStatuses = {"NONE", "MOVE", "TINT", "HINT", "CLEAR"};

// The statuses in which the clock may advance; NONE and CLEAR are left out.
bool playing(const std::string& status) {
    return status == "MOVE" || status == "TINT" || status == "HINT";
}

// Gives strings without their JSON quotes and dumps other values, so a null can be printed too.
std::string text(const json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Appends to a vector owned by the caller, which must outlive the report.
class Report {
public:
    explicit Report(std::vector<std::string>& out) : out_(out) {}
    template <typename... Parts>
    void fail(const Parts&... parts) {
        // The fold streams the parts one after another, so fail("pyramid row ", 3) adds the single
        // line "pyramid row 3".
        std::ostringstream line;
        (line << ... << parts);
        out_.push_back(line.str());
    }

private:
    std::vector<std::string>& out_;
};

// The pack as dealt: 52 distinct names c01 ... s13.
bool isPack(const json& deal) {
    if (!deal.is_array() || deal.size() != 52) return false;
    std::set<std::string> names;
    for (const json& card : deal) {
        if (!card.is_string()) return false;
        const std::string name = card;
        if (name.size() != 3 || std::string("cdhs").find(name[0]) == std::string::npos) return false;
        const int number = std::atoi(name.c_str() + 1);
        if (number < 1 || number > 13) return false;
        names.insert(name);
    }
    // A repeated name is stored once in the set, so 52 entries show that no two cards share a
    // name.
    return names.size() == 52;
}

// Returns early when the deal, the rows or the stock entries have the wrong shape, because the
// later steps index into them. Keys read with [] must be present, as a const json cannot add them;
// value() is used where a default will do. The last part runs only when atRest is set, since
// sprites may move and lists may lag during an animation.
void checkTable(const json& g, bool atRest, Report& report) {
    const std::string status = g.value("moveStatus", "");
    if (!kStatuses.count(status)) report.fail("moveStatus is ", text(g["moveStatus"]));
    const json& deal = g["dealOrder"];
    if (!isPack(deal)) {
        report.fail("dealOrder is not the 52 cards of the pack: ", deal.dump());
        return;
    }

    // Places: the dealt card of the place while it is on the table.
    const json& rows = g["pyramid"]["rows"];
    // Indexed by row, then place. Cells with x > y belong to no place and stay false.
    bool valid[kRows][kRows] = {};
    int onTable = 0;
    if (!rows.is_array() || rows.size() != kRows) {
        report.fail("the pyramid does not have 7 rows");
        return;
    }
    for (int y = 0; y < kRows; ++y) {
        if (!rows[y].is_array() || rows[y].size() != static_cast<std::size_t>(y + 1)) {
            report.fail("pyramid row ", y, " does not have ", y + 1, " places");
            return;
        }
        for (int x = 0; x <= y; ++x) {
            const json& place = rows[y][x];
            valid[y][x] = place.value("valid", false);
            if (!valid[y][x]) continue;
            ++onTable;
            // Row y starts after 1 + 2 + ... + y cards, so place (2,3) is card 3 * 4 / 2 + 2 = 8
            // of the deal, counted from 0.
            const json& dealt = deal[y * (y + 1) / 2 + x];
            if (place["card"] != dealt)
                report.fail("place (", x, ",", y, ") holds ", text(place["card"]), ", dealt ", text(dealt));
        }
    }

    // The stock: entries in deal order, its counters, the shown waste.
    const json& stock = g["stock"];
    const json& entries = stock["entries"];
    if (!entries.is_array() || entries.size() != kStock) {
        report.fail("the stock does not have 24 entries");
        return;
    }
    // Entries below the cursor have been turned over, those from it on are still to be drawn. 24
    // is valid and means that nothing is left to draw.
    const int cursor = stock.value("stackIndex", -1);
    if (cursor < 0 || cursor > kStock) report.fail("stock cursor ", cursor, " is outside 0..24");
    int inStock = 0, remain = 0;
    std::vector<std::string> waste;  // valid entries below the cursor, newest first
    // Walking down makes waste[0] the valid entry closest below the cursor: with the cursor at 3
    // and entry 1 taken, waste holds entries 2 and 0.
    for (int i = kStock - 1; i >= 0; --i) {
        const json& entry = entries[i];
        // Compared before the valid test, so an entry already taken must still name its dealt
        // card.
        if (entry["card"] != deal[kPyramid + i])
            report.fail("stock entry ", i, " is ", text(entry["card"]), ", dealt ", text(deal[kPyramid + i]));
        if (!entry.value("valid", false)) continue;
        ++inStock;
        if (i >= cursor) ++remain;
        else waste.push_back(entry["card"]);
    }
    if (stock["cardCount"] != inStock) report.fail("stock cardCount ", text(stock["cardCount"]), ", entries in play ", inStock);
    if (stock["remain"] != remain) report.fail("stock remain ", text(stock["remain"]), ", entries at or past the cursor ", remain);

    // Every card taken is recorded: a King alone, a pair two.
    const json& history = g["history"];
    const json& commands = history["commands"];
    if (!commands.is_array() || history["count"] != commands.size())
        report.fail("history count ", text(history["count"]), " but ", commands.size(), " commands");
    if (history["canUndo"] != (commands.size() > 0))
        report.fail("history canUndo is ", text(history["canUndo"]), " with ", commands.size(), " commands");
    // Type 0 commands are the ones that take cards. Two Kings and three pairs give 2 * 1 + 3 * 2 =
    // 8.
    int taken = 0;
    for (const json& command : commands)
        if (command.value("Type", -1) == 0) taken += command.value("toX", 0) == kNoCard ? 1 : 2;
    // While a move is under way its cards may be counted on neither side or on both, so the sum
    // below is skipped. It is skipped at the history limit as well, where dropped moves would make
    // taken too small.
    const bool awaiting = g.value("moveAnimating", false) || !g["animationCard"].is_null();
    if (!awaiting && commands.size() < kHistoryLimit && onTable + inStock + taken != 52)
        report.fail("cards not accounted for: ", onTable, " on the table + ", inStock, " in the stock + ",
                    taken, " taken = ", onTable + inStock + taken);

    // One sprite per card on the table. (A card taken and at once put back by an undo may have a
    // second one for a moment: the taken one still fading out, "other".)
    const json& cards = g["cards"];
    std::map<std::string, int> sprites;
    for (const json& card : cards)
        if (card.value("where", "other") != "other") ++sprites[card.value("card", "?")];
    for (const auto& [name, count] : sprites)
        if (count > 1) report.fail("card ", name, " has ", count, " sprites on the table");

    // A won game ends here; the rules below are about a table in play.
    if (status == "CLEAR") {
        if (onTable != 0) report.fail("the game is won with ", onTable, " cards on the table");
        if (g["clock"]["running"] == true) report.fail("the clock runs on the clear display");
        if (g["buttons"]["undo"]["enabled"] == true) report.fail("undo is enabled on the clear display");
        return;
    }
    // Each place on the table shows its card.
    std::set<std::pair<int, int>> shownPlaces;
    for (const json& card : cards)
        if (card.value("where", "") == "pyramid") {
            const int y = card.value("row", -1), x = card.value("place", -1);
            // The range tests must come first, as they keep valid and rows from being indexed
            // outside the pyramid. Only a sprite with the right card enters shownPlaces, so a
            // wrong card on a valid place is also reported below as a place without its sprite.
            if (y < 0 || y >= kRows || x < 0 || x > y || !valid[y][x] || card["card"] != rows[y][x]["card"])
                report.fail("sprite ", text(card["card"]), " stands at place (", x, ",", y, ") of ",
                            text(y >= 0 && y < kRows && x >= 0 && x <= y ? rows[y][x]["card"] : json()));
            else shownPlaces.insert({x, y});
        }
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x <= y; ++x)
            if (valid[y][x] && !shownPlaces.count({x, y}))
                report.fail("place (", x, ",", y, ") ", text(rows[y][x]["card"]), " has no sprite");

    if (status == "TINT" && g["touchedCard"].is_null()) report.fail("a card is selected (TINT) but none is held");
    if (status == "NONE" && g.value("time", 0.0) != 0) report.fail("time ", g["time"].dump(), " during the deal");
    if (g["buttons"]["pause"].is_object() && g["buttons"]["pause"]["enabled"] == true && g["clock"]["running"] != true)
        report.fail("the pause button is enabled while the clock is stopped");

    // The status NONE is the deal, which is not held to the rules for a table at rest.
    if (!atRest || status == "NONE") return;

    // At rest: nothing awaited, moving or left over; the uncovered list, the waste and the controls agree.
    if (awaiting) report.fail("at rest, yet a move is awaited (moveAnimating or animationCard)");
    const json& top = stock["waste"]["top"];
    const json& second = stock["waste"]["second"];
    // Index in waste of the card that second should show: 0 without a top card, 1 with one.
    std::size_t next = 0;
    if (!top.is_null()) {
        if (waste.empty() || top != waste[0]) report.fail("top waste card ", text(top), " is not the newest waste card");
        next = 1;
    }
    if (next < waste.size()) {
        if (second != waste[next]) report.fail("second waste card ", text(second), ", expected ", waste[next]);
    } else if (!second.is_null()) {
        report.fail("second waste card ", text(second), " with no waste card left for it");
    }
    // Deeper waste cards have no sprite, so the waste adds two at most.
    const int expected = onTable + (top.is_null() ? 0 : 1) + (second.is_null() ? 0 : 1);
    if (static_cast<int>(cards.size()) != expected)
        report.fail("at rest ", cards.size(), " card sprites, expected ", expected, " (table and shown waste)");
    for (const json& card : cards) {
        const std::string where = card.value("where", "");
        if (where == "other") report.fail("sprite ", text(card["card"]), " left behind at rest");
        if (card.value("moving", false)) report.fail("sprite ", text(card["card"]), " still moving at rest");
        if (card.value("opacity", 0) != 255 || card.value("visible", false) != true)
            report.fail("sprite ", text(card["card"]), " not fully shown at rest");
        if (card.value("z", 0) != 0) report.fail("sprite ", text(card["card"]), " at z ", text(card["z"]), " at rest");
    }
    // Place (x,y) is covered by (x,y+1) and (x+1,y+1), and is uncovered once both are gone. The
    // last row is tested first, which keeps y + 1 inside the grid.
    std::set<std::pair<int, int>> uncovered, listed;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x <= y; ++x)
            if (valid[y][x] && (y == kRows - 1 || (!valid[y + 1][x] && !valid[y + 1][x + 1]))) uncovered.insert({x, y});
    for (const json& entry : g["pyramid"]["uncovered"]) {
        const int x = entry.value("x", -1), y = entry.value("y", -1);
        // The insert fails on a repeat. It has to be caught here, because the comparison of the
        // two sets below cannot see it.
        if (!listed.insert({x, y}).second) report.fail("uncovered place (", x, ",", y, ") listed twice");
        if (y >= 0 && y < kRows && x >= 0 && x <= y && entry["card"] != rows[y][x]["card"])
            report.fail("uncovered (", x, ",", y, ") lists ", text(entry["card"]));
    }
    if (listed != uncovered) report.fail("the uncovered list differs from the uncovered places");
    const json& buttons = g["buttons"];
    if (buttons["undo"]["enabled"] != history["canUndo"]) report.fail("undo enabled is not canUndo at rest");
    if (buttons["draw"]["enabled"] != (inStock > 0)) report.fail("draw enabled with ", inStock, " stock cards at rest");
    if (g["stockCounter"]["text"] != std::to_string(remain))
        report.fail("stock counter shows ", text(g["stockCounter"]["text"]), " for ", remain);
    // The pile is hidden by opacity once nothing remains to be drawn, even if the waste still
    // holds cards.
    if (g["stockPile"].is_object() && g["stockPile"]["opacity"] != (remain > 0 ? 255 : 0))
        report.fail("stock pile opacity ", text(g["stockPile"]["opacity"]), " with ", remain, " in the stock");
}

}  // namespace

// Drops only the clock, so the next check has no earlier time to compare with. The counters are
// kept and still must not go down.
void Invariants::reset() {
    clock_.reset();
}

std::vector<std::string> Invariants::check(const json& dump, const Moment& moment) {
    std::vector<std::string> out;
    Report report(out);

    // Counters only grow, except that the statistics' reset puts the games played and won and the
    // best times back to nothing together; best times stay five at most, best first.
    const json& counters = dump["counters"];
    const json& times = dump["bestTimes"]["times"];
    if (counters_) {
        // The defaults of -1 keep a missing counter from passing as zero. Played games going from
        // 12 to 0 pass only if the won games are 0 and the times are empty as well; newGamesKey
        // may not drop even then.
        const bool reset = counters.value("playCntKey", -1) == 0 && counters.value("clearCntKey", -1) == 0 &&
                           times.is_array() && times.empty();
        for (const char* key : {"playCntKey", "clearCntKey", "newGamesKey"})
            if (counters.value(key, 0) < (*counters_).value(key, 0) && (!reset || std::string(key) == "newGamesKey"))
                report.fail("counter ", key, " went down from ", (*counters_)[key].dump(), " to ", counters[key].dump());
    }
    // Stored after a failure too, so one drop is reported once and not again with each later dump.
    counters_ = counters;
    if (!times.is_array() || times.size() > 5 || !std::is_sorted(times.begin(), times.end()))
        report.fail("best times ", times.dump(), " are not at most five, best first");
    for (const json& time : times)
        if (!time.is_number() || time.get<double>() <= 0) report.fail("best time ", time.dump());

    const json& g = dump["game"];
    // Leaves clock_ as it was, so the next dump with a game is compared with the last one that had
    // a game.
    if (g.is_null()) return out;
    checkTable(g, moment.atRest, report);
    for (const json& dialog : g["dialogs"]) {
        if (dialog.value("kind", "").empty()) report.fail("a dialog of no kind: ", text(dialog["kind"]));
        for (const json& control : dialog["controls"])
            if (control.value("touchable", false) && !control.value("visible", false))
                report.fail("a hidden ", text(control["type"]), " of the ", text(dialog["kind"]), " dialog takes touches");
    }

    // The clock counts only frames of play, while it runs, in the foreground.
    Clock now{moment.game, g.value("time", 0.0), g["clock"].value("running", false), g.value("moveStatus", "")};
    // A different game starts its own time, so its first clock is only stored.
    if (clock_ && clock_->game == now.game) {
        const double change = now.time - clock_->time;
        // The small extra absorbs rounding: 6 frames allow 6 / 60 + 0.0001 = 0.1001 s.
        const double most = moment.frames * kFrameSeconds + 1e-4;
        if (change < 0) report.fail("time went back from ", clock_->time, " to ", now.time);
        // The chain reports only the first reason that applies. The clock and the status may
        // change between two dumps, so it is enough if either end was running, and either end in
        // play.
        if (change > 0) {
            if (moment.frames == 0) report.fail("time moved by ", change, " s without a frame");
            else if (moment.background) report.fail("time moved by ", change, " s in the background");
            else if (!clock_->running && !now.running) report.fail("time moved by ", change, " s with the clock stopped");
            else if (!playing(clock_->status) && !playing(now.status))
                report.fail("time moved by ", change, " s in ", now.status);
            else if (change > most) report.fail("time moved by ", change, " s in ", moment.frames, " frames");
        }
    }
    clock_ = now;
    return out;
}

}  // namespace soak
