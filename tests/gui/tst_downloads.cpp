/*
 * Tests downloads and printing. PrepareDownloadDialog and DownloadStatusText are checked on plain
 * values; the rest drive a real window against HttpServer responses built by serveDownload.
 * DialogSeam answers the file, print and message dialogs: tests queue answers, read back the last
 * save dialog and take recorded message boxes. init builds a 3 MiB body and an unstarted fixture,
 * so tests needing the browser call startAndWaitForStartPage. cleanup destroys the shell before
 * the folder and drains unused answers so they cannot reach the next test.
 */
#include "shellfixture.h"
#include "support/guitest.h"
#include "tools/dialogs.h"
#include "tools/downloads.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>

using namespace Qt::StringLiterals;

// Downloads saved where the user chooses, with their progress in the status bar; the page
// printed on a printer and into PDF files.
class DownloadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dialogIsPreparedFromTheSuggestedName_data();
    void dialogIsPreparedFromTheSuggestedName();
    void statusTextFollowsTheItem_data();
    void statusTextFollowsTheItem();
    void downloadIsWrittenWhereTheUserChose_data();
    void downloadIsWrittenWhereTheUserChose();
    void canceledDownloadLeavesNoFileAndNoText();
    void brokenDownloadIsResumedIntoTheChosenFileAndEndsCanceled();
    void pdfUsesWhatTheDownloadLeftInTheDialog();
    void printingGoesThroughThePrintDialog();
    void toolsDoNothingWithoutTheBrowser();

private:
    void startAndWaitForStartPage();
    void serveDownload(const QByteArray &path,
                       const QByteArray &disposition,
                       bool withoutLength,
                       const QList<QByteArray> &extraHeaders = {});
    // Starts the download at `path` and collects the status texts shown for it until `end`.
    QStringList download(const QString &path, const QString &end);
    QString file(const QString &name) const { return m_files->filePath(name); }
    QString statusText() const;

    std::unique_ptr<ShellFixture> m_shell;
    std::unique_ptr<QTemporaryDir> m_files;
    QByteArray m_body;
};

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isCompletePdf(const QString &path)
{
    const QByteArray pdf = readAll(path);
    // Both ends are checked, so a half-written file fails; trimmed allows a trailing newline after
    // %%EOF.
    return pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF");
}

// The message boxes shown once the first one has come.
QList<QString> waitForMessageBoxes()
{
    QList<QString> messages;
    // Stops at the first poll that finds any box, so boxes shown later are not returned; on
    // timeout it returns an empty list.
    if (!QTest::qWaitFor(
                [&] {
                    messages += DialogSeam::takeMessageBoxes();
                    return !messages.isEmpty();
                },
                15000))
        qWarning("No message box was shown");
    return messages;
}

void drainDialogSeam()
{
    std::optional<QString> answer;
    // The take calls do the work: the loop runs until both queues report nothing left.
    while (DialogSeam::takeFileName(answer) || DialogSeam::takePrintFile(answer)) {
    }
    DialogSeam::takeMessageBoxes();
}

} // namespace

void DownloadsTest::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    // Bytes from (i × 7919) >> 5 change along the body, so a truncated or shifted file fails the
    // comparison. For i = 32 the value is 7919, whose low byte is 239.
    m_body.resize(3 * 1024 * 1024);
    for (qsizetype i = 0; i < m_body.size(); ++i)
        m_body[i] = char((i * 7919) >> 5);
    m_shell = std::make_unique<ShellFixture>();
    m_shell->server.setPage("/wechat/memberAdmin/login.html",
                            "<!DOCTYPE html><html><body><h1>Daily takings</h1>"
                            "<p>Cash 120.50</p></body></html>");
    m_shell->writeSettings();
    DialogSeam::recordMessageBoxes(true);
}

void DownloadsTest::cleanup()
{
    // The shell goes first, so the folder is removed only after the window and its browser are
    // gone.
    m_shell.reset();
    m_files.reset();
    drainDialogSeam();
    DialogSeam::recordMessageBoxes(false);
}

void DownloadsTest::startAndWaitForStartPage()
{
    m_shell->startAndWaitForStartPage();
    // Whatever the engine would write on its own lands here, where a test can see it.
    m_shell->profile->profile()->setDownloadPath(file(u"engine-default"_s));
}

void DownloadsTest::serveDownload(const QByteArray &path,
                                  const QByteArray &disposition,
                                  bool withoutLength,
                                  const QList<QByteArray> &extraHeaders)
{
    HttpServer::Response response;
    response.contentType = "application/octet-stream";
    response.body = m_body;
    response.withoutLength = withoutLength;
    response.headers = extraHeaders;
    // An empty disposition sends no Content-Disposition header.
    if (!disposition.isEmpty())
        response.headers.append("Content-Disposition: " + disposition);
    m_shell->server.setResponse(path, response);
}

QString DownloadsTest::statusText() const
{
    return m_shell->window->findChild<QLabel *>(u"StatusPanel1"_s)->text();
}

QStringList DownloadsTest::download(const QString &path, const QString &end)
{
    QStringList shown;
    // Connected after the window's own handler: sees the panel as that update left it.
    const auto connection = connect(m_shell->window->browserComponent(),
                                    &ChromiumBrowser::DownloadUpdated,
                                    this,
                                    [&] { shown.append(statusText()); });
    // evaluate returns once navigation is started, not when the download ends; the wait below
    // covers that.
    m_shell->evaluate(u"location.href = '%1'"_s.arg(path));
    // Stops at the first update equal to end. Only a warning on timeout, so the caller's own
    // checks report the failure.
    if (!QTest::qWaitFor([&] { return !shown.isEmpty() && shown.constLast() == end; }, 15000))
        qWarning("The download did not end with \"%s\"", qPrintable(end));
    // The lambda captures shown by reference.
    disconnect(connection);
    return shown;
}

void DownloadsTest::dialogIsPreparedFromTheSuggestedName_data()
{
    QTest::addColumn<QString>("suggestedName");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("fileName");
    const QString excel = u"Excel文件(*.xls)|*.xls"_s;
    const QString all = u"所有文件(*.*)|*.*"_s;
    // Matching .xls ignores case, yet DefaultExt keeps the name's own case. Only the text after
    // the last period counts. Names with no period get an empty DefaultExt, and an empty name
    // becomes DownloadedFile.
    QTest::newRow("upper-case .XLS") << u"Report.XLS"_s << excel << u".XLS"_s << u"Report.XLS"_s;
    QTest::newRow(".xlsx") << u"data.xlsx"_s << all << u".xlsx"_s << u"data.xlsx"_s;
    QTest::newRow("last period counts") << u"a.b.xls"_s << excel << u".xls"_s << u"a.b.xls"_s;
    QTest::newRow("xls without period") << u"reportxls"_s << all << QString() << u"reportxls"_s;
    QTest::newRow("no name") << QString() << all << QString() << u"DownloadedFile"_s;
}

void DownloadsTest::dialogIsPreparedFromTheSuggestedName()
{
    QFETCH(QString, suggestedName);
    QFETCH(QString, filter);
    QFETCH(QString, defaultExt);
    QFETCH(QString, fileName);
    TSaveDialog dialog;
    // Starts from the state PDF printing leaves, to show that every field is overwritten.
    dialog.Filter = u"PDF files (*.pdf)|*.PDF"_s;
    dialog.DefaultExt = u"pdf"_s;
    dialog.FileName = u"/somewhere/earlier.pdf"_s;
    PrepareDownloadDialog(dialog, suggestedName);
    QCOMPARE(dialog.Title, u"下载文件"_s);
    QCOMPARE(dialog.Filter, filter);
    QCOMPARE(dialog.DefaultExt, defaultExt);
    QCOMPARE(dialog.FileName, fileName);
}

void DownloadsTest::statusTextFollowsTheItem_data()
{
    QTest::addColumn<DownloadItemValues>("item");
    QTest::addColumn<QString>("text");
    const QString path = u"/srv/Report.XLS"_s;
    QTest::newRow("percent") << DownloadItemValues{true, false, false, 42, 1000, path}
                             << u"/srv/Report.XLS : 42%"_s;
    // A total of -1 means no total; 5'000'000'000 received is beyond int's range. An empty target
    // still gives " : 0%", with a leading blank.
    QTest::newRow("no total, all 64 bits")
            << DownloadItemValues{true, false, false, -1, 5'000'000'000, path}
            << u"/srv/Report.XLS : 5000000000 bytes received"_s;
    QTest::newRow("no target yet")
            << DownloadItemValues{true, false, false, 0, 0, QString()} << u" : 0%"_s;
    QTest::newRow("complete before canceled")
            << DownloadItemValues{false, true, true, 100, 10, path}
            << u"/srv/Report.XLS completed"_s;
    QTest::newRow("canceled") << DownloadItemValues{true, false, true, 50, 10, path}
                              << u"/srv/Report.XLS canceled"_s;
    QTest::newRow("no state") << DownloadItemValues{false, false, false, 50, 10, path} << QString();
}

void DownloadsTest::statusTextFollowsTheItem()
{
    QFETCH(DownloadItemValues, item);
    QFETCH(QString, text);
    const std::optional<QString> shown = DownloadStatusText(item);
    // A null expected text means no text at all, which is checked apart from an empty one.
    QCOMPARE(shown.has_value(), !text.isNull());
    QCOMPARE(shown.value_or(QString()), text);
}

void DownloadsTest::downloadIsWrittenWhereTheUserChose_data()
{
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<bool>("withoutLength");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter");
    QTest::newRow("with length") << QByteArray("attachment; filename=Report.XLS") << false
                                 << u"Report.XLS"_s << u"Excel文件(*.xls)|*.xls"_s;
    QTest::newRow("without length") << QByteArray("attachment; filename=data.xlsx") << true
                                    << u"data.xlsx"_s << u"所有文件(*.*)|*.*"_s;
}

void DownloadsTest::downloadIsWrittenWhereTheUserChose()
{
    QFETCH(QByteArray, disposition);
    QFETCH(bool, withoutLength);
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    startAndWaitForStartPage();
    serveDownload("/export", disposition, withoutLength);
    // An existing file is replaced without a question.
    const QString target = file(u"chosen-"_s + fileName);
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("stale contents");
    existing.close();

    // Queued before navigating, because the dialog opens during the download.
    DialogSeam::setNextFileName(target);
    const QStringList shown = download(u"/export"_s, target + u" completed"_s);

    // The dialog was offered the bare suggested name, while the answer was the full chosen- path.
    const TSaveDialog asked = DialogSeam::lastSaveDialog();
    QCOMPARE(asked.Title, u"下载文件"_s);
    QCOMPARE(asked.Filter, filter);
    QCOMPARE(asked.FileName, fileName);
    // The whole 3 MiB must match, which also proves the stale contents were replaced.
    QVERIFY(readAll(target) == m_body);
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(u'\n')));
    QCOMPARE(shown.constLast(), target + u" completed"_s);
    const QRegularExpression percent(u"^%1 : (\\d+)%$"_s.arg(QRegularExpression::escape(target)));
    const QRegularExpression bytes(
            u"^%1 : (\\d+) bytes received$"_s.arg(QRegularExpression::escape(target)));
    // Until the engine has read the response's length, an update can only count bytes.
    if (withoutLength) {
        QVERIFY2(bytes.match(shown.constFirst()).hasMatch(), qPrintable(shown.constFirst()));
    } else {
        // With a length, at least one update must be a percentage; earlier ones may still count
        // bytes.
        QVERIFY2(std::any_of(shown.cbegin(),
                             shown.cend(),
                             [&](const QString &text) { return percent.match(text).hasMatch(); }),
                 qPrintable(shown.join(u'\n')));
    }
    // Every update but the last must be progress, and no percentage may exceed 100.
    for (const QString &text : shown.mid(0, shown.size() - 1)) {
        const QRegularExpressionMatch asPercent = percent.match(text);
        QVERIFY2(asPercent.hasMatch() || bytes.match(text).hasMatch(), qPrintable(text));
        if (asPercent.hasMatch())
            QVERIFY(asPercent.captured(1).toInt() <= 100);
    }
    // Nothing went to the engine's own download path.
    QVERIFY(!QFileInfo::exists(file(u"engine-default"_s)));
}

void DownloadsTest::canceledDownloadLeavesNoFileAndNoText()
{
    startAndWaitForStartPage();
    serveDownload("/export", "attachment; filename=Canceled.XLS", false);
    m_shell->window->ShowStatusText(u"Ready for the next sale"_s);
    DialogSeam::setNextFileName(std::nullopt);
    m_shell->evaluate(u"location.href = '/export'"_s);
    // Waits until the dialog was asked, with the suggested name.
    QTRY_COMPARE_WITH_TIMEOUT(DialogSeam::lastSaveDialog().FileName, u"Canceled.XLS"_s, 15000);
    // Gives a late update or file time to appear.
    QTest::qWait(500);
    QCOMPARE(statusText(), u"Ready for the next sale"_s);
    QCOMPARE(QDir(m_files->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void DownloadsTest::brokenDownloadIsResumedIntoTheChosenFileAndEndsCanceled()
{
    startAndWaitForStartPage();
    // The connection closes long before the announced length: the engine retries by itself
    // and gives up in the end.
    serveDownload("/export",
                  "attachment; filename=Report.XLS",
                  true,
                  {"Content-Length: " + QByteArray::number(m_body.size() * 3)});
    const QString target = file(u"Report.XLS"_s);
    DialogSeam::setNextFileName(target);
    // Would answer a second question about the same download.
    DialogSeam::setNextFileName(std::nullopt);
    const QStringList shown = download(u"/export"_s, target + u" canceled"_s);

    QCOMPARE(shown.constLast(), target + u" canceled"_s);
    // More than one request for /export shows the download was retried.
    QVERIFY(m_shell->server.requestsFor("/export").size() > 1);
    // Every update names the chosen target, so resuming kept the same file.
    for (const QString &text : shown)
        QVERIFY2(text.startsWith(target + u' '), qPrintable(text));
    std::optional<QString> unused;
    // The second answer is still queued: no second dialog was shown.
    QVERIFY(DialogSeam::takeFileName(unused));
}

void DownloadsTest::pdfUsesWhatTheDownloadLeftInTheDialog()
{
    startAndWaitForStartPage();
    serveDownload("/export", "attachment; filename=Report.XLS", false);
    const QString downloaded = file(u"Report.XLS"_s);
    DialogSeam::setNextFileName(downloaded);
    // Leaves SaveDialog1's FileName at the downloaded path.
    download(u"/export"_s, downloaded + u" completed"_s);

    auto *printToPdf = m_shell->window->findChild<QAction *>(u"PrintinPDF1"_s);
    // A typed name without extension gets the dialog's default one.
    DialogSeam::setNextFileName(file(u"takings"_s));
    printToPdf->trigger();
    const TSaveDialog asked = DialogSeam::lastSaveDialog();
    QCOMPARE(asked.Title, u"下载文件"_s);
    // The PDF dialog offers the download's name and keeps its title.
    QCOMPARE(asked.FileName, downloaded);
    QCOMPARE(asked.Filter, u"PDF files (*.pdf)|*.PDF"_s);
    QCOMPARE(asked.DefaultExt, u"pdf"_s);
    // PDF writing finishes later; its outcome arrives as a message box.
    QCOMPARE(waitForMessageBoxes(), QList<QString>{u"The PDF file was generated successfully"_s});
    QVERIFY(isCompletePdf(file(u"takings.pdf"_s)));
    // The page's text is in it, set in a font of its own.
    QVERIFY(readAll(file(u"takings.pdf"_s)).contains("/BaseFont"));

    // The folder is missing: the failure message is shown and the folder is not created.
    DialogSeam::setNextFileName(file(u"no-such-folder/takings.pdf"_s));
    printToPdf->trigger();
    QCOMPARE(waitForMessageBoxes(),
             QList<QString>{u"There was a problem generating the PDF file."_s});
    QVERIFY(!QFileInfo::exists(file(u"no-such-folder"_s)));

    DialogSeam::setNextFileName(std::nullopt);
    printToPdf->trigger();
    // Cancel must show no box within this pause.
    QTest::qWait(300);
    QCOMPARE(DialogSeam::takeMessageBoxes(), QList<QString>());
}

void DownloadsTest::printingGoesThroughThePrintDialog()
{
    startAndWaitForStartPage();
    auto *print = m_shell->window->findChild<QAction *>(u"Print1"_s);
    // A print is over when the engine says so, which may come after its file is complete; a
    // second print is refused until then.
    QSignalSpy printsFinished(m_shell->window->browserComponent()->view(),
                              &QWebEngineView::printFinished);
    // The print dialog's answer is a file, so the print is written as a PDF there.
    DialogSeam::setNextPrintFile(file(u"menu.pdf"_s));
    print->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(printsFinished.count(), 1, 30000);
    QVERIFY(isCompletePdf(file(u"menu.pdf"_s)));

    // The page's own print button prints the same way.
    DialogSeam::setNextPrintFile(file(u"page.pdf"_s));
    m_shell->evaluate(u"window.print()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(printsFinished.count(), 2, 30000);
    QVERIFY(isCompletePdf(file(u"page.pdf"_s)));

    // Closing the browser waits for a print that is still running.
    DialogSeam::setNextPrintFile(file(u"closing.pdf"_s));
    print->trigger();
    // ReleaseBrowser returns only after the running print is done, so the file is checked with no
    // wait.
    m_shell->window->ReleaseBrowser();
    QVERIFY(isCompletePdf(file(u"closing.pdf"_s)));
    QCOMPARE(DialogSeam::takeMessageBoxes(), QList<QString>());
}

void DownloadsTest::toolsDoNothingWithoutTheBrowser()
{
    // Built by hand instead of start(), so the engine check can be replaced before show.
    m_shell->profile = std::make_unique<ShellProfile>(m_shell->home.path());
    m_shell->window
            = std::make_unique<TOrvaneFrm>(m_shell->profile->profile(), m_shell->profile->bridge());
    m_shell->window->browserComponent()->setEngineReadyCheck([] { return false; });
    m_shell->window->show();
    DialogSeam::setNextPrintFile(file(u"print.pdf"_s));
    DialogSeam::setNextFileName(file(u"page.pdf"_s));
    m_shell->window->findChild<QAction *>(u"Print1"_s)->trigger();
    m_shell->window->findChild<QAction *>(u"PrintinPDF1"_s)->trigger();
    QTest::qWait(300);
    // Neither dialog took its answer.
    std::optional<QString> answer;
    // Both answers are still queued, so neither dialog was opened.
    QVERIFY(DialogSeam::takePrintFile(answer));
    QVERIFY(DialogSeam::takeFileName(answer));
    QCOMPARE(DialogSeam::takeMessageBoxes(), QList<QString>());
    // No file was written.
    QCOMPARE(QDir(m_files->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

ORVANE_GUI_TEST_MAIN(DownloadsTest)
#include "tst_downloads.moc"
