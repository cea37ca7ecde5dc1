/*
 * Writes log lines to stderr behind one process-wide verbose switch; cannotLoad builds its message
 * and sends it through write as a warning.
 */
#include "felt/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>

namespace felt::log {

namespace {
std::atomic<bool> gVerbose{false};
}

void setVerbose(bool verbose) { gVerbose = verbose; }
bool isVerbose() { return gVerbose; }

void write(Priority priority, std::string_view tag, std::string_view message) {
    if ((priority == Priority::DEBUG || priority == Priority::INFO) && !gVerbose) return;
    // The explicit lengths are needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(message.size()), message.data());
}

void cannotLoad(std::string_view file, std::string_view why) {
    static std::mutex mutex;
    static std::unordered_set<std::string> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the file name is the key, so a later failure with another reason stays silent.
        if (!reported.emplace(file).second) return;
    }
    std::string message = "cannot load ";
    message.append(file);
    if (!why.empty()) message.append(": ").append(why);
    write(Priority::WARNING, "felt", message);
}

}  // namespace felt::log
