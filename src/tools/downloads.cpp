/*
 * Turns engine download requests into status text and routes each new download through the shared
 * save dialog. DownloadValuesOf snapshots the request at each update, and DownloadStatusText
 * formats that snapshot. SaveDownloadAs sets up the dialog with PrepareDownloadDialog, then either
 * points the engine at the chosen path and accepts, or cancels.
 */
#include "downloads.h"

#include "dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>

#include <algorithm>

using namespace Qt::StringLiterals;

DownloadItemValues DownloadValuesOf(const QWebEngineDownloadRequest &downloadItem)
{
    using State = QWebEngineDownloadRequest::DownloadState;
    const State state = downloadItem.state();
    DownloadItemValues values;
    values.inProgress = state == State::DownloadInProgress;
    values.complete = state == State::DownloadCompleted;
    // An interrupted download has ended without its file as a canceled one has; shown the
    // same, the panel does not keep a stale percentage that looks as if it were still running.
    values.canceled = state == State::DownloadCancelled || state == State::DownloadInterrupted;
    values.receivedBytes = downloadItem.receivedBytes();
    const qint64 total = downloadItem.totalBytes();
    // A percentage is given only when the total is known. For example, 512 of 2048 bytes gives 25,
    // and the clamp keeps the value within 0..100 should received bytes exceed the total.
    if (total > 0)
        values.percentComplete
                = int(std::clamp<qint64>(values.receivedBytes * 100 / total, 0, 100));
    const QString fileName = downloadItem.downloadFileName();
    if (!fileName.isEmpty())
        values.fullPath = QDir::toNativeSeparators(
                QDir(downloadItem.downloadDirectory()).filePath(fileName));
    return values;
}

std::optional<QString> DownloadStatusText(const DownloadItemValues &item)
{
    // Completed and canceled are checked before progress. An item matching none of the three
    // flags, such as one not yet started, gives no text.
    if (item.complete)
        return item.fullPath + u" completed"_s;
    if (item.canceled)
        return item.fullPath + u" canceled"_s;
    if (!item.inProgress)
        return std::nullopt;
    if (item.percentComplete >= 0)
        return item.fullPath + u" : "_s + QString::number(item.percentComplete) + u'%';
    return item.fullPath + u" : "_s + QString::number(item.receivedBytes) + u" bytes received"_s;
}

void PrepareDownloadDialog(TSaveDialog &dialog, const QString &suggestedName)
{
    const QString name = suggestedName.isEmpty() ? u"DownloadedFile"_s : suggestedName;
    dialog.Title = u"下载文件"_s;
    // The extension includes its period and comes from the last period anywhere in the name.
    // "Data.XLS" gives ".XLS" and the Excel filter; "archive" gives no extension and the all-files
    // filter.
    const qsizetype period = name.lastIndexOf(u'.');
    const QString extension = period < 0 ? QString() : name.mid(period);
    dialog.Filter = extension.toLower() == u".xls"_s ? u"Excel文件(*.xls)|*.xls"_s
                                                     : u"所有文件(*.*)|*.*"_s;
    dialog.DefaultExt = extension;
    // Only the last path component is kept as the proposed name.
    dialog.FileName = QFileInfo(name).fileName();
}

void SaveDownloadAs(TSaveDialog &dialog,
                    QWidget *owner,
                    QWebEngineDownloadRequest &downloadItem,
                    const QString &suggestedName)
{
    PrepareDownloadDialog(dialog, suggestedName);
    // A canceled dialog cancels the request rather than leaving it unanswered.
    if (!dialog.Execute(owner)) {
        downloadItem.cancel();
        return;
    }
    // The chosen path goes to the engine unchanged, also when the file exists.
    const QFileInfo target(dialog.FileName);
    downloadItem.setDownloadDirectory(target.absolutePath());
    downloadItem.setDownloadFileName(target.fileName());
    downloadItem.accept();
}
