/*
 * Follows the link /proc/self/exe to the running program, goes from its folder to the data folder,
 * and answers a path only when it is an existing directory, otherwise an empty string.
 */
#include "desktop/host/InstallDirs.h"

#include <filesystem>
#include <system_error>

#ifndef TAVOLIN8_DATA_FROM_BIN
#define TAVOLIN8_DATA_FROM_BIN "../share/tavolin8"
#endif

namespace desktop {

namespace {

namespace fs = std::filesystem;

std::string folder(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error) ? path.string() : std::string();
}

}  // namespace

std::string installedDataDir() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return "";
    // With the default, /opt/t/games/tavolin8 leads to /opt/t/games/../share/tavolin8, which is
    // shortened to /opt/t/share/tavolin8 as text alone; folder then looks on the disk.
    return folder((program.parent_path() / TAVOLIN8_DATA_FROM_BIN).lexically_normal());
}

std::string installedAssetsDir() {
    const std::string data = installedDataDir();
    return data.empty() ? "" : folder(fs::path(data) / "assets");
}

std::string installedDocsDir() {
    const std::string data = installedDataDir();
    return data.empty() ? "" : folder(fs::path(data) / "docs");
}

}  // namespace desktop
