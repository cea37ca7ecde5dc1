// The asset generator: draws every image, writes the atlases and particle definitions and
// synthesises the sounds into an assets folder. Usage: assetgen --out DIR [--only GROUP ...]
// Groups: backgrounds, faces, sounds, particles, backs, dialogs, icons, clear, appicon.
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
// The style is an index into kFaceStyles and is not checked here; main only passes indices below
// the array's size.
void writeCardFaces(const Output& out, int style, int scale) {
    writeFaceAtlas(out, kFaceStyles[style], scale);
    writeFaceSample(out, kFaceStyles[style], scale);
}
}  // namespace assetgen

// Returns 2 for a bad command line, 1 when the fonts or at least one job failed, and 0 otherwise.
int main(int argc, char** argv) {
    std::string outDir;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        // An option in last place has no value and ends in the usage message. Each --only takes a
        // single name, so two groups need the option twice.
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

    // One job per group, or per scale and face style where the art comes at every scale. The
    // slowest come first, so that the threads finish together.
    struct Job {
        const char* group;
        std::function<void(const Output&)> run;
    };
    std::vector<Job> jobs = {{"backgrounds", writeBackgrounds}};
    // The lambdas copy style and scale, because they run long after these loops have ended.
    for (int scale : {3, 2})
        for (int style = 0; style < int(std::size(kFaceStyles)); ++style)
            jobs.push_back({"faces", [=](const Output& out) { writeCardFaces(out, style, scale); }});
    for (int scale : {3, 2}) jobs.push_back({"dialogs", [=](const Output& out) { writeDialogs(out, scale); }});
    jobs.push_back({"sounds", writeSounds});
    for (int style = 0; style < int(std::size(kFaceStyles)); ++style)
        jobs.push_back({"faces", [=](const Output& out) { writeCardFaces(out, style, 1); }});
    jobs.push_back({"dialogs", [](const Output& out) { writeDialogs(out, 1); }});
    jobs.push_back({"particles", writeParticles});
    for (int scale : {3, 2, 1}) {
        jobs.push_back({"clear", [=](const Output& out) { writeClearArt(out, scale); }});
        jobs.push_back({"backs", [=](const Output& out) { writeCardBacks(out, scale); }});
        jobs.push_back({"icons", [=](const Output& out) { writeIcons(out, scale); }});
    }
    jobs.push_back({"appicon", writeAppIcon});
    // Holds pointers into jobs, so nothing may be added to jobs from here on: a reallocation would
    // leave them dangling.
    std::vector<const Job*> todo;
    for (const Job& job : jobs)
        if (only.empty() || std::find(only.begin(), only.end(), job.group) != only.end()) todo.push_back(&job);

    // Fonts are loaded once, before a thread exists, and a failure ends the program before any job
    // has run.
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
        // The atomic increment hands each index to exactly one worker. With 2 jobs and 4 threads,
        // two workers get 0 and 1, and the counter ends at 6 because each worker also draws one
        // index past the end.
        for (std::size_t i; (i = next++) < todo.size();) {
            try {
                todo[i]->run(out);
            } catch (const std::exception& e) {
                std::lock_guard lock(errorsMutex);
                errors.push_back(std::string(todo[i]->group) + ": " + e.what());
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 thread; 16
    // becomes 4.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // After the joins no worker is left, so errors can be read without the lock. The messages
    // stand in the order the jobs failed, not in the order of the list.
    for (auto& t : pool) t.join();

    for (const auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    return errors.empty() ? 0 : 1;
}
