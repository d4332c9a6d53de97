#include "directorytree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool DeleteDirectoryTree(const QString &aPath)
{
    QDirIterator entries(aPath,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        // Tested first: isDir() follows links, and a link's target lies outside this folder.
        if (entry.isSymbolicLink() || entry.isJunction()) {
            if (!QFile::remove(entry.filePath()))
                QDir().rmdir(entry.filePath()); // a junction is removed as an empty folder
        } else if (entry.isDir()) {
            DeleteDirectoryTree(entry.filePath());
        } else {
            QFile::remove(entry.filePath());
        }
    }
    QDir().rmdir(aPath);
    return true;
}
