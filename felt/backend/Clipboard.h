// The clipboard's text. In a window it is the desktop's clipboard; without one (headless runs, tests)
// it is a buffer of this process, so copying and pasting behave the same way in both.
// Game thread only.
#pragma once

#include <optional>
#include <string>

namespace felt::clipboard {

// Puts `text` (UTF-8) on the clipboard; false when the system refused it.
bool setText(const std::string& text);
// The clipboard's text, or nothing when it holds no text.
std::optional<std::string> getText();

}  // namespace felt::clipboard
