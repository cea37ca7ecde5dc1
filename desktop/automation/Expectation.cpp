/*
 * Decides whether one JSON value stands in a given relation to another, and says why when the two
 * cannot be compared. holds answers equality and `contains` directly in its first switch; the four
 * orderings leave that switch, share one three-way comparison, and are read off its sign in the
 * second.
 */
#include "desktop/automation/Expectation.h"

namespace automation {

using nlohmann::json;

const char* Expectation::opName(ExpectOp op) {
    switch (op) {
        case ExpectOp::EQ:
            return "==";
        case ExpectOp::NE:
            return "!=";
        case ExpectOp::LT:
            return "<";
        case ExpectOp::LE:
            return "<=";
        case ExpectOp::GT:
            return ">";
        case ExpectOp::GE:
            return ">=";
        case ExpectOp::CONTAINS:
            return "contains";
    }
    // Reached only by a value outside the enum.
    return "?";
}

bool Expectation::holds(const json& actual, ExpectOp op, const json& expected, std::string& why) {
    // Cleared first, so that after a false result an empty `why` means the comparison was made and
    // failed, and a filled one that it made no sense.
    why.clear();
    switch (op) {
        case ExpectOp::EQ:
            return actual == expected;
        case ExpectOp::NE:
            return actual != expected;
        case ExpectOp::CONTAINS:
            if (actual.is_string()) {
                if (!expected.is_string()) {
                    why = "a string contains only strings";
                    return false;
                }
                return actual.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) !=
                       std::string::npos;
            }
            if (actual.is_array()) {
                // Whole elements are compared as `==` does it: ["c01"] contains "c01" but not
                // "c0".
                for (const json& element : actual)
                    if (element == expected) return true;
                return false;
            }
            if (actual.is_object()) {
                if (!expected.is_string()) {
                    why = "an object contains keys, which are strings";
                    return false;
                }
                return actual.contains(expected.get_ref<const std::string&>());
            }
            why = "contains needs a string, an array or an object";
            return false;
        case ExpectOp::LT:
        case ExpectOp::LE:
        case ExpectOp::GT:
        case ExpectOp::GE:
            break;
    }
    int order = 0;
    if (actual.is_number() && expected.is_number()) {
        // Both sides become double, so an integer can be ordered against a fraction: 3 against 2.5
        // gives 1.
        const double a = actual.get<double>(), b = expected.get<double>();
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else if (actual.is_string() && expected.is_string()) {
        // Strings are ordered character by character and not by numeric value, so "10" comes
        // before "9".
        const int c = actual.get_ref<const std::string&>().compare(expected.get_ref<const std::string&>());
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        why = "only two numbers or two strings can be ordered";
        return false;
    }
    switch (op) {
        case ExpectOp::LT:
            return order < 0;
        case ExpectOp::LE:
            return order <= 0;
        case ExpectOp::GT:
            return order > 0;
        // Only GE is left here; the first switch has returned for the other operators.
        default:
            return order >= 0;
    }
}

}  // namespace automation
