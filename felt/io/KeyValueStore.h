// The persistent settings store: typed values under string keys, kept in "settings.plist" in the
// writable directory. Loaded on first use; every change is written through atomically, so a value that
// was set survives the process. A damaged file reads as empty (its readable part kept); it is set aside
// as "settings.plist.damaged" and the next write replaces it. Several values changed together go to the
// file in one write inside a Batch.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "felt/base/Variant.h"

namespace felt {

class KeyValueStore final {
public:
    // Backed by "settings.plist" in FileService's writable directory; follows that directory when it
    // changes.
    static KeyValueStore& shared();

    KeyValueStore();                               // as the shared one
    explicit KeyValueStore(std::string filePath);  // backed by this file
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A key never written answers `def`; a key stored with another type converts as Variant does.
    bool getBool(const std::string& key, bool def = false);
    int getInt(const std::string& key, int def = 0);
    float getFloat(const std::string& key, float def = 0.0f);
    std::string getString(const std::string& key, const std::string& def = "");
    bool hasKey(const std::string& key);

    // Each answers whether the store's file now holds the value (the value is kept in memory anyway).
    // Inside a Batch each answers true: the value is held for the batch's one write.
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    // Drops what is in memory and reads the file again on next use (and re-resolves the writable
    // directory for a store that follows it).
    void reload();

    const std::string& getFilePath();

    // How many times the file has been written (tests and benchmarks count them).
    std::uint64_t getFileWrites() const { return fileWrites_; }

    // Several changes, one write. While a Batch of a store lives, its setters and remove change the
    // values in memory at once (reads see them) and the file is written once, when the outermost
    // Batch ends, also when the scope is left by an early return or an exception. Batches nest. Each
    // write stays atomic: a kill leaves the file as it was before the batch or with all of it.
    class Batch {
    public:
        explicit Batch(KeyValueStore& store = KeyValueStore::shared());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        KeyValueStore& store_;
    };

private:
    void ensureLoaded();
    bool put(const std::string& key, Variant value);
    bool saveOrDefer();  // written now, or when the outermost Batch ends
    bool save();

    bool followsWritablePath_;
    std::string filePath_;
    bool loaded_ = false;
    bool inSync_ = true;  // the file holds values_ (false after a failed write)
    VariantMap values_;
    int batches_ = 0;             // Batch guards alive
    bool pendingWrite_ = false;  // changed inside them, not written yet
    std::uint64_t fileWrites_ = 0;
};

}  // namespace felt
