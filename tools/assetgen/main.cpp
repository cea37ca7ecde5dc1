// The asset generator: draws every image, writes the atlases and particle definitions and
// synthesises the sounds into an assets folder. Usage: assetgen --out DIR [--only GROUP ...]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CardFaces.h"
#include "Generators.h"

using namespace assetgen;

namespace assetgen {
void writeCardFaces(const Output& out) {
    writeFaceAtlases(out);
    writeFaceSamples(out);
}
}  // namespace assetgen

int main(int argc, char** argv) {
    std::string outDir;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outDir = argv[++i];
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only.push_back(argv[++i]);
        else {
            std::fprintf(stderr, "usage: assetgen --out DIR [--only GROUP ...]\n");
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "assetgen: --out DIR is required\n");
        return 2;
    }

    struct Group {
        const char* name;
        void (*run)(const Output&);
    };
    // Slowest first, so that the threads finish together.
    const Group groups[] = {
        {"backgrounds", writeBackgrounds}, {"faces", writeCardFaces}, {"sounds", writeSounds},
        {"particles", writeParticles},     {"backs", writeCardBacks}, {"dialogs", writeDialogs},
        {"icons", writeIcons},             {"clear", writeClearArt},  {"appicon", writeAppIcon},
    };
    std::vector<const Group*> todo;
    for (const Group& g : groups)
        if (only.empty() || std::find(only.begin(), only.end(), g.name) != only.end()) todo.push_back(&g);

    try {
        loadFonts();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }

    const Output out(outDir);
    std::atomic<std::size_t> next{0};
    std::mutex errorsMutex;
    std::vector<std::string> errors;
    auto worker = [&] {
        for (std::size_t i; (i = next++) < todo.size();) {
            try {
                todo[i]->run(out);
            } catch (const std::exception& e) {
                std::lock_guard lock(errorsMutex);
                errors.push_back(std::string(todo[i]->name) + ": " + e.what());
            }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();

    for (const auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
}
