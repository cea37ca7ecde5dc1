// The persistent settings store: typed values under string keys, kept in "settings.plist" in the
// writable directory. Loaded on first use; every change is written through atomically, so a value that
// was set survives the process. Several values changed together go to the file in one write inside a
// Batch. A file that cannot be used is never replaced (FileService::loadStoreFile): a damaged or
// oversized one is moved aside to "settings.plist.damaged" and the store starts from what could still
// be read in it; one that cannot be read at all (no permission, a FIFO, a looping link, ...) is left
// as it is and the store keeps its values in memory only, for the rest of the process. Strings are
// kept as bytes, UTF-8 or not (the file holds them exactly, felt/io/Plist.h).
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // Inside a Batch each answers true (false when the file is left alone): the value is held for the
    // batch's one write.
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    // Drops what is in memory and reads the file again on next use (and re-resolves the writable
    // directory for a store that follows it).
    void reload();

    const std::string& getFilePath();

    // Whether the file could not be read at all and is left as it is: the values live in memory only,
    // and every setter answers false.
    bool isFileLeftAlone();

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

        // Writes the file now with every value held so far (also those of Batches around this one) and
        // answers whether the file holds every value of the store. The batch goes on: its end writes
        // only what changes after.
        bool commit();
        // Puts every value changed since this batch began back as it was, in memory. The file is then
        // written at the end only when it no longer holds those values (a commit in between wrote it).
        void takeBack();

    private:
        KeyValueStore& store_;
        std::size_t undoMark_;        // where this batch's changes begin in the store's undo log
        bool inSyncAtStart_;          // the file held the values when the batch began
        std::uint64_t writesAtStart_;  // successful writes of the file by then
    };

private:
    void ensureLoaded();
    bool put(const std::string& key, Variant value);
    bool saveOrDefer();  // written now, or when the outermost Batch ends
    bool save();

    // Notes the value `key` has before a change, while a Batch lives.
    void noteChange(const std::string& key);

    bool followsWritablePath_;
    std::string filePath_;
    bool loaded_ = false;
    bool leftAlone_ = false;  // the file could not be read: never written
    bool inSync_ = true;  // the file holds values_ (false after a failed write)
    VariantMap values_;
    int batches_ = 0;             // Batch guards alive
    bool pendingWrite_ = false;  // changed inside them, not written yet
    // The values before each change made while Batches live (nothing: the key was absent), in order.
    std::vector<std::pair<std::string, std::optional<Variant>>> undo_;
    std::uint64_t fileWrites_ = 0;
    std::uint64_t savedWrites_ = 0;  // of them, the ones that succeeded
};

}  // namespace felt
