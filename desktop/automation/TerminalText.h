// Text from outside the game (a script line, a deal file entry, a command-line argument, a file
// name) as it is shown in a message on the terminal. Such text may hold escape sequences that would
// move the cursor, recolour or retitle the terminal, or swallow the rest of the line: every message
// of the launcher and the automation driver shows it through these functions. Pure; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace automation {

// `text` with each byte or character that can steer a terminal shown as '?': the C0 controls
// (escape, carriage return, tab, line breaks, ...), DEL, the C1 controls U+0080 to U+009F (some
// terminals read them as escape sequences too) and bytes that are not UTF-8. Other UTF-8 text,
// Japanese included, stays as it is. printable(printable(x)) == printable(x).
std::string printable(std::string_view text);

// printable() of the first `limit` bytes of `text` (cut back to the start of a character), in single
// quotes, with "..." inside them when something was cut: a bad entry may be anything, and its
// message stays on one line and of a sensible length.
std::string inQuotes(std::string_view text, std::size_t limit = 40);

}  // namespace automation
