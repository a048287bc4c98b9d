#pragma once

#include <QString>

namespace velto {

// Files that hold personal data (the preferences, the local store) are readable and writable by
// their owner only (0600 on POSIX systems; elsewhere the folder's own access rules apply).
//
// Creates `path` empty with owner-only permissions when it does not exist, so that no other user
// can open it between its creation and its first write, and narrows an existing file to
// owner-only. A missing folder on the way is created as by ensurePrivateFolder. Returns false
// when the file could not be created or its permissions not set.
bool ensurePrivateFile(const QString& path);

// Creates `folder` and every missing folder above it, each owner-only (0700 on POSIX systems), so
// that a fresh account without "~/Documents" or "~/.config" can keep its files. Folders that exist
// already keep their permissions. Returns false when a folder could not be created.
bool ensurePrivateFolder(const QString& folder);

}  // namespace velto
