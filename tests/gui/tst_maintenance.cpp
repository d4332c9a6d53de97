/*
 * Tests the maintenance messages end to end: each is posted to the shell's window and its effect
 * is read back from the clipboard, a written file or the message boxes DialogSeam records. init
 * points the runtime folder at a temporary folder, starts the shell on a page with a named frame
 * and waits for that frame, then clears the clipboard and any recorded boxes. The last test sends
 * messages from a separate helper program over the local maintenance socket, and checks what the
 * socket refuses and what the helper reports when no shell runs.
 */
#include "platform/devtoolsprotocol.h"
#include "shellfixture.h"
#include "support/guitest.h"
#include "tools/dialogs.h"
#include "tools/maintenancemessages.h"
#include "ui/windowmessages.h"

#include <QClipboard>
#include <QImage>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QWebEngineView>

// The maintenance messages: page source, text and frames to the clipboard, the preferences
// file, the snapshot bitmap; and the local socket through which other programs of the user
// post them.
class MaintenanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pageSourceAndTextGoToTheClipboard();
    void frameIdentifiersAndNamesGoToTheClipboard();
    void preferencesAreWrittenOneALine();
    void snapshotIsABitmapOfThePage();
    void otherProgramsPostOnlyMaintenanceMessages();

private:
    // Posted, so it is handled later in the window's event loop, as a message from outside would
    // be.
    void post(OrvaneMessage message)
    {
        QCoreApplication::postEvent(m_shell->window.get(), new OrvaneMessageEvent(message));
    }
    QString clipboardAfter(OrvaneMessage message);
    QList<QString> messageBoxesAfter(OrvaneMessage message, int waitMs = 10000);
    QString
    pageResult(void (QWebEnginePage::*retrieve)(const std::function<void(const QString &)> &)
                       const);
    std::pair<int, QString> runOrvaneMsg(const QString &argument);

    // Declared before m_shell, so members are destroyed in reverse order and the temporary folder
    // outlives the shell and its socket.
    QTemporaryDir m_runtimeDir;
    std::unique_ptr<ShellFixture> m_shell;
};

// Two frames: the main one without a name and one named "side"; a coloured block at the top.
static const QByteArray startPage = R"html(<!DOCTYPE html><html><head><title>Counter</title></head>
<body style="margin:0;background:rgb(0,128,255)">
<p style="margin:0;height:120px">Cash drawer open</p>
<iframe name="side" srcdoc="<p>Side panel</p>"></iframe>
</body></html>)html";

void MaintenanceTest::init()
{
    // The maintenance socket lives in the runtime folder: one of the test's own.
    qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
    m_shell = std::make_unique<ShellFixture>();
    m_shell->server.setPage("/wechat/memberAdmin/login.html", startPage);
    m_shell->writeSettings();
    m_shell->start();
    // Waits until the start page is loaded and its one iframe exists, so the frame messages see
    // both frames.
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->page()->url(), m_shell->server.url(m_shell->loginPath()), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->evaluate(QStringLiteral("frames.length")).toInt(), 1, 15000);
    // Clipboard and recorded boxes start empty so nothing left from start-up can pass for a
    // result.
    QGuiApplication::clipboard()->clear();
    DialogSeam::recordMessageBoxes(true);
    DialogSeam::takeMessageBoxes();
}

void MaintenanceTest::cleanup()
{
    DialogSeam::recordMessageBoxes(false);
    m_shell.reset();
}

QString MaintenanceTest::clipboardAfter(OrvaneMessage message)
{
    // Sentinel text: any change from it marks the message as handled; if nothing changes within 15
    // seconds the result is an empty string, and a result equal to the sentinel cannot be told
    // from none.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    post(message);
    const bool changed = QTest::qWaitFor(
            [] { return QGuiApplication::clipboard()->text() != QLatin1String("before"); }, 15000);
    return changed ? QGuiApplication::clipboard()->text() : QString();
}

QList<QString> MaintenanceTest::messageBoxesAfter(OrvaneMessage message, int waitMs)
{
    post(message);
    QList<QString> messages;
    // Polls every 10 ms and stops at the first non-empty take, so it returns one poll's boxes;
    // with none before the deadline the list is empty.
    for (QDeadlineTimer deadline(waitMs); messages.isEmpty() && !deadline.hasExpired();
         QTest::qWait(10))
        messages += DialogSeam::takeMessageBoxes();
    return messages;
}

QString MaintenanceTest::pageResult(
        void (QWebEnginePage::*retrieve)(const std::function<void(const QString &)> &) const)
{
    QString text;
    bool done = false;
    (m_shell->page()->*retrieve)([&](const QString &value) {
        text = value;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? text : QString();
}

void MaintenanceTest::pageSourceAndTextGoToTheClipboard()
{
    const QString html = clipboardAfter(msgCopyHtml);
    QVERIFY(html.contains(QLatin1String("<title>Counter</title>")));
    // The clipboard must equal what the page itself reports, not just contain the title.
    QCOMPARE(html, pageResult(&QWebEnginePage::toHtml));

    const QString text = clipboardAfter(msgCopyAllText);
    QVERIFY(text.contains(QLatin1String("Cash drawer open")));
    // No '<' at all shows the copy is rendered text, not markup.
    QVERIFY(!text.contains(u'<'));
    QCOMPARE(text, pageResult(&QWebEnginePage::toPlainText));
}

void MaintenanceTest::frameIdentifiersAndNamesGoToTheClipboard()
{
    // The frames come from the shell's own protocol client, once it is attached.
    ChromiumBrowser *browser = m_shell->window->browserComponent();
    // The frame messages need the shell's protocol client attached and ready.
    QTRY_VERIFY_WITH_TIMEOUT(browser->devTools() && browser->devTools()->isReady(), 15000);

    const QString ids = clipboardAfter(msgCopyFrameIds);
    // Exactly two frame ids, each an integer that may be negative, each followed by CRLF, one per
    // frame.
    static const QRegularExpression twoNumbers(QStringLiteral("^(-?\\d+)\r\n(-?\\d+)\r\n$"));
    const QRegularExpressionMatch match = twoNumbers.match(ids);
    QVERIFY2(match.hasMatch(), qPrintable(ids));
    QVERIFY(match.captured(1) != match.captured(2));
    // A second copy gives the same ids, so they stay stable between calls.
    QCOMPARE(clipboardAfter(msgCopyFrameIds), ids);

    // The main frame has no name, so its line is empty and comes before side's: CRLF, side, CRLF.
    QCOMPARE(clipboardAfter(msgCopyFrameNames), QStringLiteral("\r\nside\r\n"));
}

void MaintenanceTest::preferencesAreWrittenOneALine()
{
    const QString fileName = m_shell->home.filePath(QStringLiteral("preferences"));
    // The save dialog returns this name without being shown; the file is then expected at this
    // name plus .txt.
    DialogSeam::setNextFileName(fileName);
    const QList<QString> written{QStringLiteral("The preferences file was generated successfully")};
    QCOMPARE(messageBoxesAfter(msgSavePreferences), written);
    QFile file(fileName + QStringLiteral(".txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Each non-empty line must read as a dotted lower-case key, space, colon, space and value,
    // e.g. settings.javascript_enabled : true.
    static const QRegularExpression preference(QStringLiteral("^[a-z0-9_]+(\\.[a-z0-9_]+)+ : .*$"));
    for (const QString &line : lines)
        QVERIFY2(preference.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.contains(QStringLiteral("profile.storage_name : Orvane")));
    QVERIFY(lines.contains(
            QStringLiteral("profile.cache_path : %1/Cache").arg(m_shell->home.path())));
    QVERIFY(lines.contains(QStringLiteral("settings.javascript_enabled : true")));

    // A path inside a folder that does not exist, so writing fails and the failure box is
    // expected.
    DialogSeam::setNextFileName(m_shell->home.filePath(QStringLiteral("missing/preferences.txt")));
    const QList<QString> failed{
            QStringLiteral("There was a problem generating the preferences file.")};
    QCOMPARE(messageBoxesAfter(msgSavePreferences), failed);
    // With no name set, no box appears within the short 300 ms wait.
    DialogSeam::setNextFileName(std::nullopt);
    QCOMPARE(messageBoxesAfter(msgSavePreferences, 300), QList<QString>());
}

void MaintenanceTest::snapshotIsABitmapOfThePage()
{
    const QString fileName = m_shell->home.filePath(QStringLiteral("snapshot"));
    DialogSeam::setNextFileName(fileName);
    post(msgTakeSnapshot);
    QFile file(fileName + QStringLiteral(".bmp"));
    QTRY_VERIFY(file.exists());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // BM is the signature at the start of a bitmap file.
    QCOMPARE(file.read(2), QByteArray("BM"));
    const QImage bitmap(file.fileName(), "BMP");
    // The bitmap covers exactly the browser view.
    QCOMPARE(bitmap.size(), m_shell->window->browserComponent()->view()->size());
    // Five pixels from the right edge at a height of 60 lies in the 120-pixel block at the top,
    // over the page's coloured background, so the image holds the page's content.
    QCOMPARE(bitmap.pixelColor(bitmap.width() - 5, 60), QColor(0, 128, 255));
}

std::pair<int, QString> MaintenanceTest::runOrvaneMsg(const QString &argument)
{
    QProcess process;
    // Runs the helper program with a single argument.
    process.start(QStringLiteral(ORVANE_MSG_EXECUTABLE), {argument});
    // The shell answers on this thread: keep its event loop running meanwhile.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000))
        return {-1, QStringLiteral("orvane-msg did not finish")};
    // Exit code and standard error; -1 marks a helper that did not finish within 15 seconds.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

void MaintenanceTest::otherProgramsPostOnlyMaintenanceMessages()
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // A named message sent through the helper puts the page's text on the clipboard.
    QCOMPARE(runOrvaneMsg(QStringLiteral("copy-all-text")).first, 0);
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("Cash drawer open")));
    // A hexadecimal form is accepted too; this one yields the page source.
    QCOMPARE(runOrvaneMsg(QStringLiteral("0x8103")).first, 0);
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QLatin1String("<title>Counter")));

    // The shell's own messages cannot be posted from outside.
    QLocalSocket socket;
    // Talks to the socket directly: a $-prefixed number and a newline, answered by one error line.
    socket.connectToServer(maintenanceSocketPath());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("$8101\n");
    QTRY_VERIFY(socket.canReadLine());
    QCOMPARE(socket.readLine(), QByteArray("ERROR not a maintenance message\n"));
    // A short wait lets any effect of the refused line appear before the DevTools panel is
    // checked.
    QTest::qWait(200);
    QVERIFY(!m_shell->window->findChild<QWidget *>(QStringLiteral("DevTools"))->isVisible());
    // The helper refuses this decimal number with exit code 2.
    QCOMPARE(runOrvaneMsg(QStringLiteral("33025")).first, 2);

    // With the shell gone the helper cannot connect: exit code 1 and an error naming no running
    // shell on standard error.
    m_shell.reset();
    const auto [exitCode, error] = runOrvaneMsg(QStringLiteral("copy-html"));
    QCOMPARE(exitCode, 1);
    QVERIFY2(error.contains(QLatin1String("no Orvane shell is running")), qPrintable(error));
}

ORVANE_GUI_TEST_MAIN(MaintenanceTest)
#include "tst_maintenance.moc"
