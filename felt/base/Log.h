// Diagnostic log lines, the desktop's stand-in for the phone's system log. Debug lines are written to
// stderr only when verbose output is on (the launcher's --verbose); warnings and errors always are.
#pragma once

#include <string_view>

namespace felt::log {

enum class Priority { DEBUG, INFO, WARNING, ERROR };

void setVerbose(bool verbose);
bool isVerbose();

// One line: "<tag>: <message>".
void write(Priority priority, std::string_view tag, std::string_view message);

inline void debug(std::string_view tag, std::string_view message) { write(Priority::DEBUG, tag, message); }
inline void warning(std::string_view tag, std::string_view message) {
    write(Priority::WARNING, tag, message);
}

// "felt: cannot load <file>[: <why>]", once per file for the whole run: a missing image asked for
// by every frame or every card must not flood stderr. Safe from any thread.
void cannotLoad(std::string_view file, std::string_view why = {});

}  // namespace felt::log
