/*
 * Gives each test one shell window with its own temporary home, named through ORVANE_HOME. The
 * pseudo-terminal's slave path is written in as the pole display and a local HTTP server as the
 * start and alternate pages. Tests call writeSettings, then start, then drive the page with load
 * and evaluate and read the display bytes. The destructor releases the browser, then the profile,
 * then the window.
 */
#pragma once

#include "app/shellprofile.h"
#include "displayreader.h"
#include "platform/chromiumbrowser.h"
#include "support/httpserver.h"
#include "support/pty.h"
#include "ui/uOrvane.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

// A shell window in a home folder of its own, with a pseudo-terminal as its pole display and a
// real HTTP server on 127.0.0.1 for its pages.
class ShellFixture
{
public:
    ShellFixture()
    {
        server.listen();
        // Set before any window exists, so settingsText reads the file the shell uses.
        qputenv("ORVANE_HOME", home.path().toLocal8Bit());
    }

    ~ShellFixture()
    {
        // A fixture whose start was never called has no window and skips all three steps.
        if (window) {
            window->ReleaseBrowser();
            profile->release();
            window.reset();
        }
    }

    QString loginPath() const { return QStringLiteral("/wechat/memberAdmin/login.html"); }

    void writeSettings(const QString &extra = {})
    {
        QFile file(home.filePath(QStringLiteral("Softconfig.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Lines end in CRLF. extra is appended after the Deployment keys, so plain key lines join
        // that section.
        file.write(QStringLiteral("[ClientShow]\r\nCom=1\r\nDevice=%1\r\n[Deployment]\r\n"
                                  "StartURL=%2\r\nAlternateURL=%3\r\n%4")
                           .arg(pty.slavePath(),
                                server.url(loginPath()).toString(),
                                server.url(QStringLiteral("/alternate.html")).toString(),
                                extra)
                           .toUtf8());
    }

    QString settingsText() const
    {
        QFile file(home.filePath(QStringLiteral("Softconfig.ini")));
        // An empty string when the file is missing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Creates and shows the window; the display opens with its reset.
    void start()
    {
        profile = std::make_unique<ShellProfile>(home.path());
        window = std::make_unique<TOrvaneFrm>(profile->profile(), profile->bridge());
        window->show();
    }

    // Starts the window and waits until the start page has loaded.
    void startAndWaitForStartPage()
    {
        start();
        QTRY_COMPARE_WITH_TIMEOUT(
                window->findChild<QLabel *>(QStringLiteral("StatusPanel0"))->text(),
                QStringLiteral("Finished"),
                15000);
        QTRY_COMPARE_WITH_TIMEOUT(page()->url(), server.url(loginPath()), 15000);
    }

    QWebEnginePage *page() const { return window->browserComponent()->browser(); }

    bool load(const QUrl &url)
    {
        QWebEnginePage *current = page();
        // Returns false while the browser has no page.
        if (!current)
            return false;
        bool finished = false;
        // Connected before load so an early loadFinished is not missed. The flag is set on failure
        // too, so true only means loading ended within 15 s.
        const auto connection = QObject::connect(
                current, &QWebEnginePage::loadFinished, [&finished](bool) { finished = true; });
        current->load(url);
        const bool done = QTest::qWaitFor([&] { return finished; }, 15000);
        // The lambda captures a local by reference, so it must not outlive this call.
        QObject::disconnect(connection);
        return done;
    }

    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        page()->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        // On timeout only a warning is logged and a null QVariant is returned.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            qWarning("Script did not finish: %s", qPrintable(script));
        return result;
    }

    QByteArray readDisplay(int count, int timeoutMs = 10000)
    {
        return ::readDisplay(pty, count, timeoutMs);
    }

    // Everything the display receives within `ms`.
    QByteArray displayReceivedWithin(int ms)
    {
        // A single non-blocking read after the wait, so bytes that arrive later are not included.
        QTest::qWait(ms);
        return pty.readAvailable(0);
    }

    QTemporaryDir home;
    PseudoTerminal pty;
    HttpServer server;
    std::unique_ptr<ShellProfile> profile;
    std::unique_ptr<TOrvaneFrm> window;
};

// For "12.50" this gives 9 bytes: ESC, Q, A, the five characters and CR.
inline QByteArray displayCommand(const QByteArray &amount)
{
    return "\x1bQA" + amount + "\r";
}
