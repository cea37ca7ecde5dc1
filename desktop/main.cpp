#include <cstdio>
#include <string>
#include <vector>

#include "desktop/LaunchOptions.h"

int main(int argc, char** argv) {
    auto parsed = desktop::parseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tavolin8: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(desktop::usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts("tavolin8 " TAVOLIN8_VERSION);
        return 0;
    }
    return 0;
}
