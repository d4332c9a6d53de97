#include "displayreader.h"
#include "support/guitest.h"
#include "support/httpserver.h"
#include "support/pty.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

// The real program: one executable for every engine process, the page bridge in its own
// renderers, and a clean exit on SIGTERM.
class ShellProcessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servesThePageBridgeAndExitsCleanlyOnSigterm();
};

namespace {

QList<qint64> childProcesses(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The parent's id is the second field after the command name in parentheses.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1).toLongLong() == parent)
            children.append(entry.toLongLong());
    }
    return children;
}

QByteArrayList commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\0') : QByteArrayList();
}

} // namespace

void ShellProcessTest::servesThePageBridgeAndExitsCleanlyOnSigterm()
{
    QTemporaryDir home;
    PseudoTerminal pty;
    HttpServer server;
    QVERIFY(server.listen());
    server.setPage("/wechat/memberAdmin/login.html",
                   "<!DOCTYPE html><html><body><script>"
                   "myextension.delphicallback(2003, '12.5');</script></body></html>");
    QFile settings(home.filePath(QStringLiteral("Softconfig.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(
            QStringLiteral("[ClientShow]\nCom=3\nDevice=%1\n[Deployment]\nStartURL=%2\n")
                    .arg(pty.slavePath(),
                         server.url(QStringLiteral("/wechat/memberAdmin/login.html")).toString())
                    .toUtf8());
    settings.close();

    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    shell.setProcessEnvironment(environment);
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    shell.start(QStringLiteral(ORVANE_EXECUTABLE), {});
    QVERIFY(shell.waitForStarted());
    const qint64 shellPid = shell.processId();

    QCOMPARE(readDisplay(pty, 8, 15000), QByteArray("\x1bQA0.00\r"));
    QCOMPARE(readDisplay(pty, 9, 20000), QByteArray("\x1bQA12.50\r"));

    // Every engine process is this executable.
    bool sawRenderer = false;
    const QList<qint64> engineProcesses = childProcesses(shellPid);
    for (const qint64 child : engineProcesses) {
        const QByteArrayList arguments = commandLine(child);
        if (!arguments.contains("--type=renderer"))
            continue;
        sawRenderer = true;
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath(),
                 QFileInfo(QStringLiteral(ORVANE_EXECUTABLE)).canonicalFilePath());
    }
    QVERIFY(sawRenderer);

    const QDir cache(home.filePath(QStringLiteral("Cache")));
    QTRY_VERIFY_WITH_TIMEOUT(cache.exists(QStringLiteral("Cache")), 10000);

    ::kill(pid_t(shellPid), SIGTERM);
    QVERIFY(shell.waitForFinished(15000));
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(readDisplay(pty, 8, 2000), QByteArray("\x1bQA0.00\r"));
    QVERIFY(!cache.exists(QStringLiteral("Cache")));
    QVERIFY(cache.exists());
    for (const qint64 child : engineProcesses)
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QStringLiteral("/proc/%1").arg(child)), 5000);
}

ORVANE_GUI_TEST_MAIN(ShellProcessTest)
#include "tst_shellprocess.moc"
