// Opens the files a script run writes as it goes: a `dump FILE` and the `--record FILE` recording.
// They are written through, as a shell redirection writes: a regular file is created or emptied; a
// terminal, /dev/null or a FIFO that a process reads gets the text as it comes. Opening never waits:
// a FIFO that no process reads (where a plain open would wait for a reader for ever) and a socket
// are refused with the reason, as are a directory and a path that cannot be made.
#pragma once

#include <cstdio>
#include <string>

namespace automation {

// A stdio stream open for writing at `path`, or null with `reason` ("no process reads this FIFO
// ...", or the system's reason). The caller closes the stream.
std::FILE* openOutput(const std::string& path, std::string& reason);

}  // namespace automation
