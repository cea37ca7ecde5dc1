// Reads an automation script: one command per line, `#` comments, blank lines ignored. Every problem
// is reported as "FILE:LINE: reason" and stops the parse at the first bad line, so a script that
// parses runs exactly as written. docs/automation.md lists the commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/automation/ScriptCommand.h"

namespace automation {

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "FILE:LINE: reason"; empty when the script is well formed
    int errorLine = 0;
};

class ScriptParser {
public:
    // `fileName` is only used in messages.
    static ParsedScript parse(std::string_view text, const std::string& fileName);
    // Reads FILE ("-": standard input) and parses it; a file that cannot be read is an error too.
    static ParsedScript parseFile(const std::string& path);
    // The name of a script in messages: the path, or "<stdin>" for "-".
    static std::string displayName(const std::string& path);
};

}  // namespace automation
