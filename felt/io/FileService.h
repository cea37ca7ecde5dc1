// Files of the game: the writable directory (saved game, best times, settings, made images), the assets
// root, and VariantMap files (XML property lists, felt/io/Plist.h).
//
// One shared instance, used on the game thread. readBytes is static and keeps no state, so it may be
// called from a worker thread, like writeFileAtomically (felt/io/AtomicFile.h).
// Paths are used as given; assets are found through fullPathForAsset.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "felt/base/Variant.h"

namespace felt {

class FileService final {
public:
    static FileService& shared();

    FileService();
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    // The writable directory, ending in '/': `setWritablePath`'s, else $XDG_DATA_HOME/tavolin8/, else
    // ~/.local/share/tavolin8/. Created (mkdir -p, mode 0700) on first use. When files cannot be made
    // there, one line on stderr says so; the path is still answered and writes into it answer false.
    const std::string& getWritablePath();
    // Overrides the writable directory (a relative `dir` is taken from the current directory); an
    // empty one restores the default.
    void setWritablePath(const std::string& dir);
    // Whether files can be made in the writable directory (checked on first use).
    bool isWritable();

    bool isFileExist(const std::string& path) const;  // a regular file (or a link to one)
    // The root dict of a property-list file; empty when absent, unreadable or damaged.
    VariantMap readVariantMap(const std::string& path) const;
    // Replaces the file atomically (writeFileAtomically); answers success.
    bool writeVariantMap(const VariantMap& map, const std::string& path) const;
    // Answers whether the file is gone (true when it did not exist).
    bool removeFile(const std::string& path) const;
    // Moves a file, also across file systems (copy, then remove the source); answers success.
    bool renameFile(const std::string& from, const std::string& to) const;

    // The content of a regular file of at most `maxBytes`; nothing when it is absent, unreadable, not a
    // regular file, or larger (also when it grows past the bound while being read).
    static std::optional<std::string> readBytes(const std::string& path, std::size_t maxBytes);

    // The assets root, ending in '/': `setAssetsRoot`'s, else the first existing directory of
    // $TAVOLIN8_ASSETS, the build tree's assets and the installed assets.
    void setAssetsRoot(const std::string& dir);
    const std::string& getAssetsRoot();
    // The assets root followed by `name`; an absolute `name` stands as it is.
    std::string fullPathForAsset(const std::string& name);

private:
    void prepareWritableDirectory();

    std::string writablePath_;
    bool writableChecked_ = false;
    bool writable_ = false;
    std::string assetsRoot_;
};

}  // namespace felt
