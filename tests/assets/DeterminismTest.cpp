// Two runs of the generator give byte-identical files, so the build is reproducible.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the asset generator, the caption character tool and the font script twice into separate
// temporary folders, then compares the two asset trees as maps from path to bytes. Paths are
// relative to each tree's root, so equal files get equal keys.
std::map<std::string, std::string> contents(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        files[fs::relative(e.path(), root).string()] = s.str();
    }
    return files;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// The character list must be written before the font script reads it. It lies outside assets, so
// it is not compared, while the fonts are.
void generate(const fs::path& dir) {
    const std::string chars = (dir / "chars.txt").string();
    ASSERT_EQ(run(std::string(ASSETGEN_EXE) + " --out '" + (dir / "assets").string() + "'"), 0);
    ASSERT_EQ(run(std::string(CAPTION_CHARS_EXE) + " '" + chars + "'"), 0);
    ASSERT_EQ(run(std::string(ASSETGEN_PYTHON) + " " + SUBSET_FONTS_SCRIPT + " --chars '" + chars + "' --out '" +
                  (dir / "assets" / "fonts").string() + "'"),
              0);
}

TEST(Generator, TwoRunsWriteIdenticalFiles) {
    // The process id keeps simultaneous runs apart, and leftovers are removed first.
    const fs::path base = fs::temp_directory_path() / ("tavolin8-assets-" + std::to_string(::getpid()));
    fs::remove_all(base);
    generate(base / "a");
    generate(base / "b");
    const auto a = contents(base / "a" / "assets"), b = contents(base / "b" / "assets");
    // Keeps two nearly empty trees from passing as identical.
    EXPECT_GT(a.size(), 70u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        // A plain comparison keeps the binary contents out of the failure message.
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
    fs::remove_all(base);
}

}  // namespace
