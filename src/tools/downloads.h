#pragma once

#include <QString>

#include <optional>

class QWebEngineDownloadRequest;
class QWidget;
class TSaveDialog;

// What a download's status text is made of, taken from the engine's item at each update.
struct DownloadItemValues
{
    bool inProgress = false;
    bool complete = false;
    bool canceled = false;
    // -1 while the engine has no total size.
    int percentComplete = -1;
    qint64 receivedBytes = 0;
    // Empty while no target is set.
    QString fullPath;
};

DownloadItemValues DownloadValuesOf(const QWebEngineDownloadRequest &downloadItem);

// The status text for an update, or nothing when the item is in none of the reported states.
std::optional<QString> DownloadStatusText(const DownloadItemValues &item);

// Title, filter, default extension and file name of the save dialog for a suggested name.
void PrepareDownloadDialog(TSaveDialog &dialog, const QString &suggestedName);

// Asks where to save the download; the engine writes it there when the user confirms and drops
// it otherwise.
void SaveDownloadAs(TSaveDialog &dialog,
                    QWidget *owner,
                    QWebEngineDownloadRequest &downloadItem,
                    const QString &suggestedName);
