// Crash-safe replacement of a whole file. The bytes go to a temporary file in the target's directory
// (a unique name, so concurrent writers never share one), are flushed with fsync and renamed over the
// target, and the directory is fsynced: after a kill or power loss at any instant the target holds the
// old or the new content, never a torn mix.
//
// Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>

namespace felt {

// Answers true when `path` now holds `bytes` durably. On any failure before the rename the temporary
// file is removed, the old file is left untouched and the answer is false (and reportCannotSave).
bool writeFileAtomically(const std::string& path, std::string_view bytes);

// Says on stderr that `path` could not be written (`error`: an errno value) and that the game will not
// be saved, once: a full disk or a read-only directory fails every write after the first in the same
// way. Choosing another writable directory (FileService::setWritablePath) lets it speak again.
void reportCannotSave(const std::string& path, int error);
void resetCannotSaveReport();

// What `path` names when an atomic write must not take its place ("a FIFO", "a device", "a
// directory", "a symbolic link", "a socket"), or "" when it may: a regular file or a name not taken
// yet (or one that cannot be looked at, whose write then fails on its own). The rename puts a new
// file in place of whatever the name held, so a write to a device, a FIFO or a link would replace
// the node itself, not write through it. (Checked just before a write: something put there in
// between is replaced.)
std::string unreplaceableReason(const std::string& path);

// Makes a rename or removal of `path` durable by syncing its directory; answers success.
bool syncDirectoryOf(const std::string& path);

}  // namespace felt
