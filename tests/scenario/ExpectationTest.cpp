/*
 * Runs a table of dump values, operators and expected values through the comparison behind a
 * script's expect, and compares each answer with the one listed. Pairs without a common order or a
 * matching type count as not holding.
 */
#include <gtest/gtest.h>

#include "desktop/automation/Expectation.h"

using automation::Expectation;
using automation::ExpectOp;
using nlohmann::json;

namespace {

TEST(Expectation, ComparesDumpValues) {
    const json cards = json::array({"c01", "h13"});
    const json place = {{"card", "d13"}, {"valid", true}};
    const struct {
        json actual;
        ExpectOp op;
        json expected;
        bool holds;
    } cases[] = {
        {1, ExpectOp::EQ, 1.0, true},  // a count against a decimal
        {0.07, ExpectOp::EQ, 0.07, true},
        {"MOVE", ExpectOp::EQ, "MOVE", true},
        {"MOVE", ExpectOp::NE, "TINT", true},
        {nullptr, ExpectOp::EQ, nullptr, true},
        {false, ExpectOp::EQ, 0, false},  // a boolean is not a number
        {"1", ExpectOp::EQ, 1, false},
        {2.5, ExpectOp::LT, 3, true},
        {3, ExpectOp::LE, 3, true},
        {3, ExpectOp::GT, 3, false},
        {"00:59", ExpectOp::LT, "01:00", true},
        {"10", ExpectOp::GE, 9, false},  // no order between a string and a number
        {"1st  02:05", ExpectOp::CONTAINS, "02:05", true},
        {cards, ExpectOp::CONTAINS, "h13", true},
        {cards, ExpectOp::CONTAINS, "h1", false},
        {place, ExpectOp::CONTAINS, "valid", true},
        {json::array({place}), ExpectOp::CONTAINS, place, true},
        {5, ExpectOp::CONTAINS, 5, false},
    };
    // CONTAINS depends on the left value: a part of a string, a whole element of an array, or a
    // key of an object. So h1 is not found in an array holding h13, and a plain number contains
    // nothing, not even itself.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(Expectation::holds(c.actual, c.op, c.expected, why), c.holds)
            << c.actual.dump() << " " << Expectation::opName(c.op) << " " << c.expected.dump();
    }
    // A comparison that cannot be made must also leave a reason in why.
    std::string why;
    Expectation::holds("10", ExpectOp::GE, 9, why);
    EXPECT_FALSE(why.empty());
}

}  // namespace
