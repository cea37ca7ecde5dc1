// The persistent settings store: typed values under string keys, kept in "settings.plist" in the
// writable directory. Loaded on first use; every change is written through atomically, so a value that
// was set survives the process. A damaged file reads as empty (its readable part kept); it is set aside
// as "settings.plist.damaged" and the next write replaces it.
//
// Game thread only.
#pragma once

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
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    // Drops what is in memory and reads the file again on next use (and re-resolves the writable
    // directory for a store that follows it).
    void reload();

    const std::string& getFilePath();

private:
    void ensureLoaded();
    bool put(const std::string& key, Variant value);
    bool save();

    bool followsWritablePath_;
    std::string filePath_;
    bool loaded_ = false;
    bool inSync_ = true;  // the file holds values_ (false after a failed write)
    VariantMap values_;
};

}  // namespace felt
