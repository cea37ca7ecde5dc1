// Files of the game: the writable directory (saved game, best times, settings, made images), the assets
// root, and VariantMap files (XML property lists, felt/io/Plist.h).
//
// One shared instance, used on the game thread. readBytes and readContent are static and keep no
// state, so they may be called from a worker thread, like writeFileAtomically (felt/io/AtomicFile.h).
// Paths are used as given; assets are found through fullPathForAsset.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "felt/base/Variant.h"

namespace felt {

class FileService final {
public:
    static FileService& shared();

    FileService();
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    // The writable directory, ending in '/': `setWritablePath`'s, else defaultWritablePath(). Created
    // (mkdir -p, mode 0700) on first use. When files cannot be made there, one line on stderr says so;
    // the path is still answered and writes into it answer false.
    const std::string& getWritablePath();
    // $XDG_DATA_HOME/tavolin8/, else $HOME/.local/share/tavolin8/, else the same below the user's home
    // directory of the password database. A relative XDG_DATA_HOME or HOME is ignored: the data must not
    // follow the current directory. With no absolute home at all, kNoWritablePath. Makes nothing.
    static std::string defaultWritablePath();
    // A directory that can never be made (it is below a device file), for a user without a home: every
    // file in it is absent and every write fails, also for root.
    static constexpr const char* kNoWritablePath = "/dev/null/tavolin8/";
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

    // A file read whole, or why it was not.
    struct Content {
        enum class Status {
            READ,        // `bytes` holds the file
            ABSENT,      // nothing is at the path, not even a symbolic link
            TOO_LARGE,   // a regular file of more than the bound, not read
            UNREADABLE,  // something that cannot be read is there: no permission, a directory, a FIFO, a
                         // socket, a device, a dangling or looping symbolic link, a read error
        };
        Status status = Status::ABSENT;
        std::string bytes;
        std::string reason;  // for a message, when not READ ("Permission denied", "a FIFO", ...)
    };
    // As readBytes, telling why. Only regular files are opened (never blocking), so a FIFO is not
    // waited on and a device is neither opened nor read.
    static Content readContent(const std::string& path, std::size_t maxBytes);

    // The file of a store that holds its values in memory and rewrites the file whole from them (the
    // settings, the best times), read so that a file the store cannot use is never replaced:
    // - absent: no values, and the store may write the file;
    // - read, and `understand(bytes, values)` answers true: those values, and the store may write;
    // - read but not understood (`values` then holds what it could still take from it), or larger than
    //   `maxBytes`: renamed to PATH.damaged (replacing an older copy), said on stderr, and the store may
    //   write; `rewrite` asks it to write `values` at once, so that what was taken survives a restart;
    // - unreadable (Content), or damaged and it cannot be renamed: left as it is, said on stderr, and
    //   the store must not write the file for the rest of the process (it keeps its values in memory).
    // `holds` names the contents in the message ("settings", "best times"). One line on stderr at most.
    struct StoreFile {
        VariantMap values;
        bool writable = true;
        bool rewrite = false;
    };
    using Understand = std::function<bool(std::string_view bytes, VariantMap& values)>;
    static StoreFile loadStoreFile(const std::string& path, std::size_t maxBytes, const char* holds,
                                   const Understand& understand);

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
