#pragma once

#include <QString>

// Deletes the folder aPath with everything in it, depth first. Entries that cannot be deleted
// are left in place (and with them their folders), silently. A symbolic link or junction is
// removed itself; what it points to is never touched. Returns true in every case.
bool DeleteDirectoryTree(const QString &aPath);
