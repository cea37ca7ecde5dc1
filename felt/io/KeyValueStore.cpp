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

void KeyValueStore::reload() {
    loaded_ = false;
    values_.clear();
    pendingWrite_ = false;
}

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(store) { ++store_.batches_; }

KeyValueStore::Batch::~Batch() {
    if (--store_.batches_ > 0 || !store_.pendingWrite_) return;
    store_.pendingWrite_ = false;
    try {
        store_.save();
    } catch (...) {  // out of memory for the document: the values stay in memory, the file as it was
        store_.inSync_ = false;
    }
}

void KeyValueStore::ensureLoaded() {
    if (followsWritablePath_) {
        // Cheap once the directory is prepared; a changed directory means another store file.
        const std::string& dir = FileService::shared().getWritablePath();
        if (filePath_.size() != dir.size() + kFileName.size() || filePath_.compare(0, dir.size(), dir) != 0) {
            filePath_ = dir + std::string(kFileName);
            loaded_ = false;
        }
    }
    if (loaded_) return;
    loaded_ = true;
    inSync_ = true;
    values_.clear();
    pendingWrite_ = false;  // the values of another file
    std::optional<std::string> bytes = FileService::readBytes(filePath_, plist::kMaxDocumentBytes);
    if (!bytes) return;  // never written (or unreadable: the next write replaces it)
    if (plist::parse(*bytes, values_)) return;
    // Damaged: keep a copy for whoever wants to look, and the readable part as the store.
    const std::string aside = filePath_ + ".damaged";
    std::fprintf(stderr, "tavolin8: %s is damaged; kept as %s, settings not in it are reset\n",
                 filePath_.c_str(), aside.c_str());
    if (writeFileAtomically(aside, *bytes) && !values_.empty()) save();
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
    if (values_.erase(key) == 0 && inSync_) return true;
    return saveOrDefer();
}

bool KeyValueStore::put(const std::string& key, Variant value) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value && inSync_) return true;  // a slider dragged in place writes nothing
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    return saveOrDefer();
}

bool KeyValueStore::saveOrDefer() {
    if (batches_ == 0) return save();
    pendingWrite_ = true;
    return true;
}

bool KeyValueStore::save() {
    ++fileWrites_;
    inSync_ = writeFileAtomically(filePath_, plist::write(values_));
    return inSync_;
}

}  // namespace felt
