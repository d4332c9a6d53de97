/*
 * Tests the main window around the embedded browser: delayed creation of the browser, the start
 * page and its address list, the status texts, the F12 key and leaving full screen. Each test gets
 * a new ShellFixture whose start page holds a fixed button in the top-left corner that asks for
 * full screen when clicked. Most tests start the shell and wait for the start page; the creation
 * test instead builds the window by hand to control when the engine counts as ready.
 */
#include "shellfixture.h"
#include "support/guitest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QWebEngineView>

// The main window around the browser: creation with retries, the start page and the address
// list, the status texts, F12 and full screen.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void browserCreationIsRetriedUntilTheEngineIsReady();
    void addressListKeepsEachAddressOnce();
    void statusBarFollowsTheBrowser();
    void f12TogglesTheDeveloperTools_data();
    void f12TogglesTheDeveloperTools();
    void leavingFullScreenRestoresTheWindowWithItsBars();

private:
    // Finds a window child by object name; null if there is none.
    template<typename T>
    T *child(const char *name) const
    {
        return m_shell->window->findChild<T *>(QString::fromLatin1(name));
    }
    std::unique_ptr<ShellFixture> m_shell;
};

void MainWindowTest::init()
{
    m_shell = std::make_unique<ShellFixture>();
    // The button covers 200 by 100 pixels from the top-left corner, so a click at (50, 50) hits
    // it.
    m_shell->server.setPage("/wechat/memberAdmin/login.html",
                            "<!DOCTYPE html><html><head><title>Shop login</title></head>"
                            "<body><button id=\"full\" style=\"position:fixed;left:0;top:0;"
                            "width:200px;height:100px\" onclick=\"document.documentElement."
                            "requestFullscreen()\">full</button></body></html>");
    m_shell->writeSettings();
}

void MainWindowTest::cleanup()
{
    m_shell.reset();
}

void MainWindowTest::browserCreationIsRetriedUntilTheEngineIsReady()
{
    m_shell->profile = std::make_unique<ShellProfile>(m_shell->home.path());
    m_shell->window
            = std::make_unique<TOrvaneFrm>(m_shell->profile->profile(), m_shell->profile->bridge());
    // The check refuses three times and accepts on the fourth call: refusals goes 3, 2, 1, 0, and
    // 0 <= 0 is the first true, leaving it at -1.
    int refusals = 3;
    m_shell->window->browserComponent()->setEngineReadyCheck(
            [&refusals] { return refusals-- <= 0; });
    m_shell->window->show();
    // Until the engine is ready the status shows the waiting text and the browser is not
    // initialized.
    QCOMPARE(child<QLabel>("StatusPanel1")->text(),
             QStringLiteral("Initializing browser. Please wait..."));
    QVERIFY(!m_shell->window->browserComponent()->Initialized());
    QTRY_VERIFY_WITH_TIMEOUT(m_shell->window->browserComponent()->Initialized(), 5000);
    // Below zero only once the accepting call has happened.
    QVERIFY(refusals < 0);
    // Despite the retries the start page is requested once; the extra 300 ms catches a late second
    // request.
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->server.requestsFor("/wechat/memberAdmin/login.html").size(), 1, 15000);
    QTest::qWait(300);
    QCOMPARE(m_shell->server.requestsFor("/wechat/memberAdmin/login.html").size(), 1);
    QVERIFY(child<QWidget>("NavControlPnl")->isEnabled());
    QVERIFY(!child<QWidget>("NavControlPnl")->isVisible());
}

void MainWindowTest::addressListKeepsEachAddressOnce()
{
    m_shell->startAndWaitForStartPage();
    auto *box = child<QComboBox>("URLCbx");
    // After start-up the list holds the alternate address first and the start address second, with
    // the start address current.
    const QString start = m_shell->server.url(m_shell->loginPath()).toString();
    const QString alternate = m_shell->server.url(QStringLiteral("/alternate.html")).toString();
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), alternate);
    QCOMPARE(box->itemText(1), start);
    QCOMPARE(box->currentText(), start);

    // An address differing only in letter case is not added again: the count stays 2 while the
    // current text takes the new spelling.
    m_shell->window->AddURL(start.toUpper());
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->currentText(), start.toUpper());
}

void MainWindowTest::statusBarFollowsTheBrowser()
{
    m_shell->startAndWaitForStartPage();
    QCOMPARE(m_shell->window->windowTitle(), QStringLiteral("Tivanta"));
    QVERIFY(child<QPushButton>("ReloadBtn")->isEnabled());
    QVERIFY(!child<QPushButton>("StopBtn")->isEnabled());
    QVERIFY(!child<QPushButton>("BackBtn")->isEnabled());
    // An empty status text clears the panel after an earlier text.
    m_shell->window->ShowStatusText(QStringLiteral("download 50%"));
    m_shell->window->ShowStatusText(QString());
    QCOMPARE(child<QLabel>("StatusPanel1")->text(), QString());
}

void MainWindowTest::f12TogglesTheDeveloperTools_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("toggles");
    // F12 alone or with Ctrl or Shift toggles the tools; with Alt it does nothing.
    QTest::newRow("F12") << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl+F12") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Shift+F12") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("Alt+F12") << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

void MainWindowTest::f12TogglesTheDeveloperTools()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, toggles);
    m_shell->startAndWaitForStartPage();
    auto *devTools = child<QWidget>("DevTools");
    // The key reaches the page's widget as it would with the focus in the page.
    QWidget *pageWidget = m_shell->window->browserComponent()->view()->focusProxy();
    QVERIFY(pageWidget);
    // A press-and-release pair on the page shows the tools and a second pair hides them when the
    // row toggles; shown, the panel is a quarter of the window frame's width, by integer division.
    for (const bool expectVisible : {true, false}) {
        QTest::keyPress(pageWidget, Qt::Key_F12, modifiers);
        QTest::keyRelease(pageWidget, Qt::Key_F12, modifiers);
        QTest::qWait(100);
        QCOMPARE(devTools->isVisible(), toggles && expectVisible);
        if (toggles && expectVisible)
            QCOMPARE(devTools->width(), m_shell->window->frameGeometry().width() / 4);
    }
    // A release sent to the window itself toggles once more in the toggling rows, so the panel
    // ends visible there and stays hidden for Alt.
    QTest::keyRelease(m_shell->window.get(), Qt::Key_F12, modifiers);
    QTest::qWait(100);
    QCOMPARE(devTools->isVisible(), toggles);
}

void MainWindowTest::leavingFullScreenRestoresTheWindowWithItsBars()
{
    m_shell->startAndWaitForStartPage();
    m_shell->window->showMaximized();
    QWidget *pageWidget = m_shell->window->browserComponent()->view()->focusProxy();
    // Full screen needs a user's gesture: a real click on the page's button.
    QTest::mouseClick(pageWidget, Qt::LeftButton, {}, QPoint(50, 50));
    // In full screen the status bar and navigation panel are hidden and the window loses its
    // frame.
    QTRY_VERIFY_WITH_TIMEOUT(!m_shell->window->statusBar()->isVisible(), 10000);
    QVERIFY(!child<QWidget>("NavControlPnl")->isVisible());
    QVERIFY(m_shell->window->windowFlags() & Qt::FramelessWindowHint);

    // Leaving full screen from the page brings both bars back and a framed window that is no
    // longer maximized, though it was before.
    m_shell->evaluate(QStringLiteral("document.exitFullscreen()"));
    QTRY_VERIFY_WITH_TIMEOUT(m_shell->window->statusBar()->isVisible(), 10000);
    QVERIFY(child<QWidget>("NavControlPnl")->isVisible());
    QVERIFY(child<QWidget>("NavControlPnl")->isEnabled());
    QVERIFY(!m_shell->window->isMaximized());
    QVERIFY(!(m_shell->window->windowFlags() & Qt::FramelessWindowHint));
}

ORVANE_GUI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
