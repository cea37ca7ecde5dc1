// Points the file service (and so the settings store) at a fresh temporary writable directory for
// the life of a test, then removes it and puts the default directory back (resolved lazily, so the
// user's data directory is not touched unless a later test uses it).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "felt/io/FileService.h"
#include "felt/io/KeyValueStore.h"

class WritableDir {
public:
    WritableDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavolin8-store-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern + "/";
        felt::FileService::shared().setWritablePath(path_);
        felt::KeyValueStore::shared().reload();
    }
    ~WritableDir() {
        felt::FileService::shared().setWritablePath("");
        felt::KeyValueStore::shared().reload();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WritableDir(const WritableDir&) = delete;
    WritableDir& operator=(const WritableDir&) = delete;

    // Ends with '/', like the file service's writable path.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};
