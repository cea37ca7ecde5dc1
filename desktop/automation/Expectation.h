// The comparison of an `expect` command: one value of the state dump against the script's value.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "desktop/automation/ScriptCommand.h"

namespace automation {

class Expectation {
public:
    // Whether `actual OP expected` holds. == and != compare JSON values (numbers by value, so 1 equals
    // 1.0); <, <=, >, >= compare two numbers or two strings; `contains` finds a substring in a string,
    // an element in an array or a key in an object. When the comparison makes no sense (a number
    // against a string), it does not hold and `why` says so.
    static bool holds(const nlohmann::json& actual, ExpectOp op, const nlohmann::json& expected,
                      std::string& why);
    static const char* opName(ExpectOp op);
};

}  // namespace automation
