#include "felt/base/Log.h"

#include <atomic>
#include <cstdio>

namespace felt::log {

namespace {
std::atomic<bool> gVerbose{false};
}

void setVerbose(bool verbose) { gVerbose = verbose; }
bool isVerbose() { return gVerbose; }

void write(Priority priority, std::string_view tag, std::string_view message) {
    if ((priority == Priority::DEBUG || priority == Priority::INFO) && !gVerbose) return;
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(message.size()), message.data());
}

}  // namespace felt::log
