// Reading and writing a saved game at its largest: 5,000 move records of eleven integers, the
// pyramid, the stock and the deal order. Encode/decode alone, and the whole file round trip through
// FileService (atomic write with fsync, bounded read). BENCH_DIR picks the directory (file system).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"
#include "felt/io/Plist.h"

namespace {

using felt::Variant;
using felt::VariantList;
using felt::VariantMap;

// Since 13 and 4 share no factor, indices 0 to 51 give 52 different pairs of num and type;
// card(27), for example, is num 2, type 3, status 1.
VariantMap card(int i) { return {{"num", i % 13 + 1}, {"type", i % 4}, {"status", i % 2}}; }

VariantMap savedGame() {
    VariantMap pyramid{{"cols_num", 7}};
    VariantList active;
    // The index i runs on from row to row: row y takes y + 1 cards, so row 0 is card 0, row 6 is
    // cards 21 to 27, and 28 cards are used in total.
    for (int y = 0, i = 0; y < 7; ++y) {
        VariantList row;
        for (int x = 0; x <= y; ++x, ++i) {
            VariantMap place = card(i);
            place["valid"] = (i % 3) != 0;
            row.emplace_back(std::move(place));
        }
        pyramid["c_" + std::to_string(y)] = std::move(row);
    }
    // Row 6 began at index 21, so x + 21 names the same seven cards again, this time with their
    // coordinates. A change to the row sizes above must change this offset too.
    for (int x = 0; x < 7; ++x) {
        VariantMap entry = card(x + 21);
        entry["x"] = x;
        entry["y"] = 6;
        active.emplace_back(std::move(entry));
    }
    pyramid["active"] = std::move(active);

    VariantList stack;
    // Goes on at index 28, where the pyramid stopped, and ends at 51, so pyramid and stack
    // together use each of the 52 cards once.
    for (int i = 0; i < 24; ++i) stack.emplace_back(VariantMap{{"card", card(i + 28)}, {"valid", i % 5 != 0}});
    const VariantMap deck{{"stack", stack}, {"index", 11}, {"remain", 2}, {"card1", card(3)}, {"card2", card(9)}};

    VariantList backup;
    for (int i = 0; i < 52; ++i) backup.emplace_back(card(i));

    VariantList history;
    history.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        // Small varied values, some negative: fromY runs from -1 to 5, and fCardNum and tCardNum
        // add up to 13 in each record (i = 4 gives 5 and 8).
        history.emplace_back(VariantMap{{"Type", i % 3},         {"fromX", i % 7},       {"fromY", i % 7 - 1},
                                        {"fCardType", i % 4},    {"fCardNum", i % 13 + 1}, {"fCardStatus", 0},
                                        {"toX", -2},             {"toY", -2},            {"tCardType", (i + 1) % 4},
                                        {"tCardNum", 12 - i % 13}, {"tCardStatus", 1}});
    }
    return {{"p", pyramid},   {"d", deck},          {"time", 1234.5f},   {"backup", backup},
            {"h", history},   {"cleared", false},   {"c_index", -1},     {"b_retry", false}};
}

// Built on the first call and kept until the program ends, so the nested maps and lists are copied
// together once and the benchmarks share one read-only tree.
const VariantMap& game() {
    static const VariantMap map = savedGame();
    return map;
}

void BM_EncodeSavedGame(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The string is made and destroyed within the iteration, so the time covers releasing the
        // text as well as producing it.
        std::string xml = felt::plist::write(game());
        bytes = xml.size();
        benchmark::DoNotOptimize(xml);
    }
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_EncodeSavedGame)->Unit(benchmark::kMillisecond);

void BM_DecodeSavedGame(benchmark::State& state) {
    const std::string xml = felt::plist::write(game());
    for (auto _ : state) {
        // Held by pointer so that reset() can destroy the tree at a chosen moment, here while the
        // clock is stopped.
        auto map = std::make_unique<VariantMap>();
        const bool whole = felt::plist::parse(xml, *map);
        if (!whole || map->at("h").asValueVector().size() != 5000) state.SkipWithError("bad read");
        state.PauseTiming();  // freeing the tree is measured on its own below
        map.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DecodeSavedGame)->Unit(benchmark::kMillisecond);

// The mirror image of the decode benchmark: parsing happens with the clock stopped and only
// reset() is timed. Each iteration needs a new tree because the last one is gone.
void BM_FreeSavedGame(benchmark::State& state) {
    const std::string xml = felt::plist::write(game());
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<VariantMap>();
        felt::plist::parse(xml, *map);
        state.ResumeTiming();
        map.reset();
    }
}
BENCHMARK(BM_FreeSavedGame)->Unit(benchmark::kMillisecond);

std::string benchDirectory() {
    const char* env = std::getenv("BENCH_DIR");  // to measure another file system
    std::string dir = env ? env : (std::filesystem::temp_directory_path() / "tavolin8-bench").string();
    // Creates missing parent directories and accepts one that already exists.
    std::filesystem::create_directories(dir);
    return dir + "/";
}

// From the second iteration on, the write replaces an existing file. The file is left in place
// afterwards; the read benchmark writes the same path itself, so neither depends on the other
// having run.
void BM_WriteSavedGameFile(benchmark::State& state) {
    felt::FileService& files = felt::FileService::shared();
    const std::string path = benchDirectory() + "cards";
    for (auto _ : state) {
        if (!files.writeVariantMap(game(), path)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteSavedGameFile)->Unit(benchmark::kMillisecond);

void BM_ReadSavedGameFile(benchmark::State& state) {
    felt::FileService& files = felt::FileService::shared();
    const std::string path = benchDirectory() + "cards";
    // Written before the loop, outside the timing. As the file is fresh and read repeatedly, its
    // data will usually come from the page cache, not from the disk.
    files.writeVariantMap(game(), path);
    for (auto _ : state) {
        auto map = std::make_unique<VariantMap>(files.readVariantMap(path));
        if (map->at("h").asValueVector().size() != 5000) state.SkipWithError("bad read");
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    files.removeFile(path);
}
BENCHMARK(BM_ReadSavedGameFile)->Unit(benchmark::kMillisecond);

// One settings change (a slider step) is written through with fsync: the cost a drag pays per step.
void BM_SettingsChange(benchmark::State& state) {
    const std::string path = benchDirectory() + "settings.plist";
    felt::KeyValueStore store(path);
    for (int i = 0; i < 30; ++i) store.setInt("key" + std::to_string(i), i);  // a full settings file
    float volume = 0.0f;
    for (auto _ : state) {
        // The value differs from the previous one at each step: it climbs by 0.01 from 0, and once
        // it has reached 1 it drops back to 0.
        volume = volume < 1.0f ? volume + 0.01f : 0.0f;
        if (!store.setFloat("volumeKey", volume)) state.SkipWithError("write failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SettingsChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
