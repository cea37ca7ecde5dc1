/*
 * Maps each operation on the saved game to one call or a few calls of the shared file service,
 * building the path anew each time.
 */
#include "store/SavedGameFile.h"

#include "felt/io/FileService.h"

namespace {

const char* const kFileName = "cards";
const char* const kDamagedSuffix = ".damaged";

}  // namespace

std::string SavedGameFile::path() {
    return felt::FileService::shared().getWritablePath() + kFileName;
}

bool SavedGameFile::exists() {
    return felt::FileService::shared().isFileExist(path());
}

felt::VariantMap SavedGameFile::read() {
    return felt::FileService::shared().readVariantMap(path());
}

bool SavedGameFile::write(const felt::VariantMap& map) {
    return felt::FileService::shared().writeVariantMap(map, path());
}

void SavedGameFile::remove() {
    auto& files = felt::FileService::shared();
    if (files.isFileExist(path())) files.removeFile(path());
}

std::string SavedGameFile::setAside() {
    auto& files = felt::FileService::shared();
    const std::string aside = path() + kDamagedSuffix;
    // An older copy goes first, so the rename does not depend on replacing an existing target.
    if (files.isFileExist(aside)) files.removeFile(aside);
    if (files.renameFile(path(), aside)) return aside;
    // Without a rename the game is given up, so that the next start does not meet it again.
    files.removeFile(path());
    return {};
}
