// Shared by the fuzz targets: a private writable directory for the whole process, a headless director
// for the targets that build scenes, and the check that turns a broken property into a crash (so that
// libFuzzer keeps the input and the corpus replay fails).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "felt/backend/HeadlessView.h"
#include "felt/base/Ref.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"

// Aborts with the failed condition: a fuzz finding, even in a build without sanitizers.
#define FUZZ_CHECK(cond)                                                                              \
    do {                                                                                              \
        if (!(cond)) {                                                                                \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond);        \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A fresh temporary directory (ending in '/') made the writable directory on first use and removed
// when the process ends normally. Tests and fuzzing never touch the user's data.
inline const std::string& writableDir() {
    // Never freed: the clean-up at exit still needs it after the statics are gone.
    static const std::string* dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavolin8-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        auto* path = new std::string(pattern + "/");
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        felt::FileService::shared().setWritablePath(*path);
        felt::KeyValueStore::shared().reload();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(writableDir(), ignored);
        });
        return path;
    }();
    return *dir;
}

// Removes every file of the writable directory, so that one input never sees another's files.
inline void clearWritableDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(writableDir(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    felt::KeyValueStore::shared().reload();
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

// A headless director of the game's design resolution for the life of one input; on the way out it
// is destroyed and the autorelease pool drained, so the leak check sees every object of the input.
class HeadlessDirector {
public:
    HeadlessDirector() {
        felt::Director::destroyInstance();
        director_ = felt::Director::getInstance();
        director_->setView(std::make_unique<felt::HeadlessView>());
        director_->setDesignResolution(640, 960);
    }
    ~HeadlessDirector() {
        felt::Director::destroyInstance();
        felt::AutoreleasePool::shared().drain();
    }
    HeadlessDirector(const HeadlessDirector&) = delete;
    HeadlessDirector& operator=(const HeadlessDirector&) = delete;

    felt::Director* operator->() const { return director_; }
    void frames(int n) const {
        for (int i = 0; i < n; ++i) director_->drawFrame(felt::HeadlessView::kFrameSeconds);
    }

private:
    felt::Director* director_;
};

}  // namespace fuzz
