#pragma once

#include <QString>

namespace velto {

// Files that hold personal data (the preferences, the local store) are readable and writable by
// their owner only (0600 on POSIX systems; elsewhere the folder's own access rules apply).
//
// Creates `path` empty with owner-only permissions when it does not exist, so that no other user
// can open it between its creation and its first write, and narrows an existing file to
// owner-only. The folder must exist. Returns false when the file could not be created or its
// permissions not set.
bool ensurePrivateFile(const QString& path);

}  // namespace velto
