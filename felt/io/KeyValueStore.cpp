/*
 * Serves typed values from a map in memory and writes the whole map to its file after a change.
 * Getters and setters first pass through ensureLoaded, which reads the file when needed. A change
 * then runs in a fixed order: noteChange copies the old value, values_ is altered, and saveOrDefer
 * writes or marks a write as pending. Batches share the store's undo log, pending flag and
 * counter, while inSync_ records whether the last outcome left the file matching memory.
 */
#include "felt/io/KeyValueStore.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "felt/io/AtomicFile.h"
#include "felt/io/FileService.h"
#include "felt/io/Plist.h"

namespace felt {

namespace {
constexpr std::string_view kFileName = "settings.plist";
}

KeyValueStore& KeyValueStore::shared() {
    static KeyValueStore instance;
    return instance;
}

KeyValueStore::KeyValueStore() : followsWritablePath_(true) {}

KeyValueStore::KeyValueStore(std::string filePath)
    : followsWritablePath_(false), filePath_(std::move(filePath)) {}

const std::string& KeyValueStore::getFilePath() {
    ensureLoaded();
    return filePath_;
}

// Only forgets: the read happens in the next ensureLoaded. Changes still waiting for a batch's
// write are dropped with the rest.
void KeyValueStore::reload() {
    loaded_ = false;
    values_.clear();
    pendingWrite_ = false;
    undo_.clear();
}

bool KeyValueStore::isFileLeftAlone() {
    ensureLoaded();
    return leftAlone_;
}

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store) {
    store_.ensureLoaded();
    // Nested batches share one log, so a batch is marked by its starting index: if the outer one
    // has logged 2 changes, the inner mark is 2 and its takeBack leaves entries 0 and 1 alone.
    // Loading must come first, since it can clear the log.
    undoMark_ = store_.undo_.size();
    inSyncAtStart_ = store_.inSync_ && !store_.pendingWrite_;
    writesAtStart_ = store_.savedWrites_;
    ++store_.batches_;
}

KeyValueStore::Batch::~Batch() {
    // An inner batch leaves its log entries and pending write behind, so the outer one can still
    // take them back or write them.
    if (--store_.batches_ > 0) return;
    store_.undo_.clear();
    if (!store_.pendingWrite_) return;
    store_.pendingWrite_ = false;
    // An exception leaving a destructor would end the process.
    try {
        store_.save();
    } catch (...) {  // out of memory for the document: the values stay in memory, the file as it was
        store_.inSync_ = false;
    }
}

bool KeyValueStore::Batch::commit() {
    // With nothing pending, an earlier failed write is still retried. The undo log is kept, so
    // takeBack also works after a commit.
    if (store_.pendingWrite_ || !store_.inSync_) {
        store_.pendingWrite_ = false;
        try {
            store_.save();
        } catch (...) {
            store_.inSync_ = false;
        }
    }
    return store_.inSync_;
}

void KeyValueStore::Batch::takeBack() {
    auto& undo = store_.undo_;
    // Returning here keeps a pending write that belongs to an outer batch.
    if (undo.size() <= undoMark_) return;
    // Latest first, so each key ends with the value it had before its first change.
    for (std::size_t i = undo.size(); i-- > undoMark_;) {
        // For a key going 1, 2, 3 the log holds 1 then 2; walking back restores 2, then 1.
        auto& [key, before] = undo[i];
        if (before) {
            store_.values_.insert_or_assign(key, std::move(*before));
        } else {
            store_.values_.erase(key);
        }
    }
    undo.resize(undoMark_);
    // Failed writes don't raise savedWrites_, so they don't count as having changed the file.
    if (inSyncAtStart_ && store_.savedWrites_ == writesAtStart_) {
        // No write reached the file since the batch began: it holds these values already.
        store_.inSync_ = true;
        store_.pendingWrite_ = false;
    } else {
        store_.pendingWrite_ = true;
    }
}

void KeyValueStore::noteChange(const std::string& key) {
    if (batches_ == 0) return;
    const auto it = values_.find(key);
    // An empty optional marks an absent key, which takeBack then erases rather than restores.
    undo_.emplace_back(key, it == values_.end() ? std::nullopt : std::optional<Variant>(it->second));
}

void KeyValueStore::ensureLoaded() {
    if (followsWritablePath_) {
        // Cheap once the directory is prepared; a changed directory means another store file.
        const std::string& dir = FileService::shared().getWritablePath();
        // Compares length and prefix without building a string. For "/a/" the expected length is 3
        // + 14 = 17; an empty path fails this test, so the first call sets it.
        if (filePath_.size() != dir.size() + kFileName.size() || filePath_.compare(0, dir.size(), dir) != 0) {
            filePath_ = dir + std::string(kFileName);
            loaded_ = false;
        }
    }
    if (loaded_) return;
    loaded_ = true;
    inSync_ = true;
    values_.clear();
    undo_.clear();
    pendingWrite_ = false;  // the values of another file
    FileService::StoreFile file = FileService::loadStoreFile(
        filePath_, plist::kMaxDocumentBytes, "settings",
        [](std::string_view bytes, VariantMap& values) { return plist::parse(bytes, values); });
    values_ = std::move(file.values);
    leftAlone_ = !file.writable;
    // An absent file counts as in sync with an empty map, so removing an unknown key writes
    // nothing.
    inSync_ = !leftAlone_;
    // Must follow the assignments above, because save() reads both values_ and leftAlone_.
    if (file.rewrite) save();  // the readable part of a damaged file, which is now aside
}

bool KeyValueStore::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.find(key) != values_.end();
}

bool KeyValueStore::getBool(const std::string& key, bool def) {
    ensureLoaded();
    const auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asBool();
}

int KeyValueStore::getInt(const std::string& key, int def) {
    ensureLoaded();
    const auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asInt();
}

float KeyValueStore::getFloat(const std::string& key, float def) {
    ensureLoaded();
    const auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asFloat();
}

std::string KeyValueStore::getString(const std::string& key, const std::string& def) {
    ensureLoaded();
    const auto it = values_.find(key);
    return it == values_.end() ? def : it->second.asString();
}

bool KeyValueStore::setBool(const std::string& key, bool value) { return put(key, Variant(value)); }
bool KeyValueStore::setInt(const std::string& key, int value) { return put(key, Variant(value)); }
bool KeyValueStore::setFloat(const std::string& key, float value) { return put(key, Variant(value)); }
bool KeyValueStore::setString(const std::string& key, const std::string& value) {
    return put(key, Variant(value));
}

bool KeyValueStore::remove(const std::string& key) {
    ensureLoaded();
    const auto it = values_.find(key);
    if (it == values_.end()) {
        if (inSync_) return true;
    } else {
        noteChange(key);
        values_.erase(it);
    }
    return saveOrDefer();
}

bool KeyValueStore::put(const std::string& key, Variant value) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An equal value is still written when the last write failed, which gives the file another
        // chance to catch up.
        if (it->second == value && inSync_) return true;  // a slider dragged in place writes nothing
        if (!(it->second == value)) noteChange(key);
        it->second = std::move(value);
    } else {
        // Must run before the insertion, or the log would record the new value instead of the
        // key's absence.
        noteChange(key);
        values_.emplace(key, std::move(value));
    }
    return saveOrDefer();
}

bool KeyValueStore::saveOrDefer() {
    if (batches_ == 0) return save();
    // inSync_ stays as it was here; the waiting change is tracked by pendingWrite_ alone.
    pendingWrite_ = true;
    return !leftAlone_;
}

bool KeyValueStore::save() {
    if (leftAlone_) return inSync_ = false;  // the file is not ours to replace
    // Counted before the attempt, so failures are included.
    ++fileWrites_;
    // If building the document throws, inSync_ keeps its old value, which is why the batch
    // handlers clear it themselves.
    inSync_ = writeFileAtomically(filePath_, plist::write(values_));
    if (inSync_) ++savedWrites_;
    return inSync_;
}

}  // namespace felt
