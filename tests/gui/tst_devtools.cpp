/*
 * Tests the main window's tools menu and its context menu, each against a fresh ShellFixture
 * serving startPage. init waits for the start page, then records message boxes and drops the ones
 * from start-up; cleanup stops recording and destroys the fixture. Actions are triggered directly
 * by object name, and posted OrvaneMessageEvents drive the same developer-tools paths as the menu.
 */
#include "shellfixture.h"
#include "support/guitest.h"
#include "tools/dialogs.h"
#include "ui/windowmessages.h"

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

// The tools menu of the main window: the docked developer tools, zoom, opening a local file,
// host resolution; and the page's suppressed context menu.
class DevToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void developerToolsDockAtAQuarterOfTheWindow();
    void zoomStopsAtBothEnds();
    void openFileLoadsNamesWithHashPercentAndBlanks();
    void resolveHostShowsTheAddressesOrTheEngineError();
    void rightClickShowsNoMenu();

private:
    template<typename T>
    T *child(const char *name) const
    {
        // Null when no child of that type has that name.
        return m_shell->window->findChild<T *>(QString::fromLatin1(name));
    }
    QString captionOfDevToolsItem() const;
    QString elementSelectedInDevTools() const;

    std::unique_ptr<ShellFixture> m_shell;
};

// The start page: an element at (300, 200) to inspect, and a count of the context menus the
// page asked for.
static const QByteArray startPage = R"(<!DOCTYPE html><html><body style="margin:0">
<div id="target" style="position:absolute;left:290px;top:190px;width:40px;height:30px">t</div>
<script>
window.contextMenus = 0;
document.addEventListener('contextmenu', function () { ++window.contextMenus; });
</script></body></html>)";

void DevToolsTest::init()
{
    m_shell = std::make_unique<ShellFixture>();
    m_shell->server.setPage("/wechat/memberAdmin/login.html", startPage);
    m_shell->writeSettings();
    m_shell->start();
    QTRY_COMPARE_WITH_TIMEOUT(
            child<QLabel>("StatusPanel0")->text(), QStringLiteral("Finished"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->page()->url(), m_shell->server.url(m_shell->loginPath()), 15000);
    DialogSeam::recordMessageBoxes(true);
    DialogSeam::takeMessageBoxes();
}

void DevToolsTest::cleanup()
{
    DialogSeam::recordMessageBoxes(false);
    m_shell.reset();
}

QString DevToolsTest::captionOfDevToolsItem() const
{
    auto *menu = child<QMenu>("PopupMenu1");
    // The caption is read after popup because it is set as the menu opens. Hiding the menu again
    // keeps it from catching later input.
    menu->popup(m_shell->window->mapToGlobal(QPoint(10, 10)));
    const QString caption = child<QAction>("DevTools1")->text();
    menu->hide();
    return caption;
}

// The element the developer tools' element tree shows as selected, as its opening tag (the tree
// breaks its lines with zero-width spaces).
QString DevToolsTest::elementSelectedInDevTools() const
{
    const auto views = child<QWidget>("DevTools")->findChildren<QWebEngineView *>();
    // Any count other than one is returned as text, so it appears in the failure message.
    if (views.size() != 1)
        return QStringLiteral("%1 tools views").arg(views.size());
    QString selected;
    bool done = false;
    // Walks into shadow roots as well. Returns the text of every selected tree item, joined by |.
    views.constFirst()->page()->runJavaScript(QStringLiteral(R"((function () {
                const found = [];
                (function search(root) {
                    for (const e of root.querySelectorAll('*')) {
                        if (e.matches('li.selected'))
                            found.push(e.textContent.replace(/\u200b/g, ''));
                        if (e.shadowRoot)
                            search(e.shadowRoot);
                    }
                })(document);
                return found.join('|');
            })())"),
                                              [&](const QVariant &value) {
                                                  selected = value.toString();
                                                  done = true;
                                              });
    // Empty when the script does not answer within 10 s.
    return QTest::qWaitFor([&] { return done; }, 10000) ? selected : QString();
}

void DevToolsTest::developerToolsDockAtAQuarterOfTheWindow()
{
    auto *devTools = child<QWidget>("DevTools");
    auto *splitter = child<QSplitter>("Splitter1");
    // Integer division: a 1024 px frame gives 256.
    const int quarter = m_shell->window->frameGeometry().width() / 4;

    QCOMPARE(captionOfDevToolsItem(), QStringLiteral("Show DevTools"));
    child<QAction>("DevTools1")->trigger();
    QVERIFY(devTools->isVisible());
    QCOMPARE(devTools->width(), quarter);
    QCOMPARE(captionOfDevToolsItem(), QStringLiteral("Hide DevTools"));
    child<QAction>("DevTools1")->trigger();
    QVERIFY(!devTools->isVisible());
    QCOMPARE(devTools->width(), 0);
    QCOMPARE(captionOfDevToolsItem(), QStringLiteral("Show DevTools"));

    // x in the high 16 bits, y in the low ones.
    QCoreApplication::postEvent(m_shell->window.get(),
                                new OrvaneMessageEvent(msgShowDevTools, (300u << 16) | 200u));
    // Posted, so the panel opens only once the event loop runs, hence QTRY. The point (300, 200)
    // lies inside #target, which spans 290–330 by 190–220.
    QTRY_VERIFY(devTools->isVisible());
    QCOMPARE(devTools->width(), quarter);
    // Selection in the tools can take long, hence 60 s; on failure the message shows what was
    // selected.
    QTRY_VERIFY2_WITH_TIMEOUT(elementSelectedInDevTools().contains(QLatin1String("id=\"target\"")),
                              qPrintable(elementSelectedInDevTools()),
                              60000);

    // Shown again while open: back to a quarter, still the one tools window.
    splitter->setSizes({splitter->width() - 100, 100});
    // Set by hand so the next show must resize. That show passes no point, yet #target is still
    // expected to be selected afterwards.
    QCOMPARE(devTools->width(), 100);
    QCoreApplication::postEvent(m_shell->window.get(), new OrvaneMessageEvent(msgShowDevTools));
    QTRY_COMPARE(devTools->width(), quarter);
    QVERIFY(elementSelectedInDevTools().contains(QLatin1String("id=\"target\"")));

    QCoreApplication::postEvent(m_shell->window.get(), new OrvaneMessageEvent(msgHideDevTools));
    QTRY_VERIFY(!devTools->isVisible());
    // Hiding removes the tools view instead of only hiding it.
    QVERIFY(devTools->findChildren<QWebEngineView *>().isEmpty());
}

void DevToolsTest::zoomStopsAtBothEnds()
{
    QWebEnginePage *page = m_shell->page();
    // Each trigger moves one step; the repeated 5.0 shows that the top step holds.
    const double upward[] = {1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 5.0};
    for (const double factor : upward) {
        child<QAction>("Inczoom1")->trigger();
        QCOMPARE(page->zoomFactor(), factor);
    }
    // The page is laid out at that zoom: a fifth of the view's width in CSS pixels.
    const int viewWidth = m_shell->window->browserComponent()->view()->width();
    // At zoom 5, innerWidth is a fifth of the view: an 800 px view gives 160, and 160 × 5 is
    // within 5 of 800. QTRY is needed because layout follows the zoom later.
    QTRY_VERIFY(qAbs(m_shell->evaluate(QStringLiteral("window.innerWidth")).toInt() * 5 - viewWidth)
                < 5);

    child<QAction>("Resetzoom1")->trigger();
    QCOMPARE(page->zoomFactor(), 1.0);
    // Reset first so the walk starts from 1.0; the repeated 0.25 shows that the bottom step holds.
    const double downward[] = {0.9, 0.75, 0.67, 0.5, 0.33, 0.25, 0.25};
    for (const double factor : downward) {
        child<QAction>("Deczoom1")->trigger();
        QCOMPARE(page->zoomFactor(), factor);
    }
    child<QAction>("Resetzoom1")->trigger();
    QCOMPARE(page->zoomFactor(), 1.0);
}

void DevToolsTest::openFileLoadsNamesWithHashPercentAndBlanks()
{
    QTemporaryDir folder;
    // The #, % and blanks must be encoded in the URL, which QUrl::fromLocalFile produces for the
    // comparison.
    const QString fileName = folder.filePath(QStringLiteral("till #2 at 100% off.html"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<!DOCTYPE html><html><body>Opened from the counter</body></html>");
    file.close();

    // The first trigger is answered with cancel, the second with the file.
    DialogSeam::setNextFileName(std::nullopt);
    child<QAction>("Openfile1")->trigger();
    DialogSeam::setNextFileName(fileName);
    child<QAction>("Openfile1")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->page()->url(), QUrl::fromLocalFile(fileName), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->evaluate(QStringLiteral("document.body.innerText")).toString(),
            QStringLiteral("Opened from the counter"),
            15000);
}

void DevToolsTest::resolveHostShowsTheAddressesOrTheEngineError()
{
    // Queues the input answer, triggers the action, and polls recorded boxes every 10 ms until one
    // arrives or waitMs runs out.
    const auto resolve = [this](std::optional<QString> answer, int waitMs = 15000) {
        DialogSeam::setNextInputText(std::move(answer));
        child<QAction>("Resolvehost1")->trigger();
        QList<QString> messages;
        for (QDeadlineTimer deadline(waitMs); messages.isEmpty() && !deadline.hasExpired();
             QTest::qWait(10))
            messages += DialogSeam::takeMessageBoxes();
        return messages;
    };
    const QString resolved = QStringLiteral("Resolved IPs : 127.0.0.1");
    QCOMPARE(resolve(m_shell->server.url(QStringLiteral("/")).toString()), {resolved});
    // Cancel gives the start address back, whose host is resolved too.
    QCOMPARE(resolve(std::nullopt), {resolved});
    // A reserved name that never resolves: the engine's ERR_NAME_NOT_RESOLVED.
    QCOMPARE(resolve(QStringLiteral("http://no-such-host.invalid/")),
             {QStringLiteral("There was a problem resolving the host.\r\nError code : -105")});
    // No box is expected here; 500 ms is only how long to wait for one.
    QCOMPARE(resolve(QStringLiteral(""), 500), {});
}

void DevToolsTest::rightClickShowsNoMenu()
{
    QWebEngineView *view = m_shell->window->browserComponent()->view();
    // The focus proxy is the widget that takes the view's input. The point (50, 50) is away from
    // #target.
    QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, QPoint(50, 50));
    // The page saw the click and the engine asked for its menu; the shell showed none.
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->evaluate(QStringLiteral("window.contextMenus")).toInt(), 1, 10000);
    QTRY_VERIFY(view->lastContextMenuRequest());
    // A short pause gives a late menu time to appear before the checks.
    QTest::qWait(200);
    QVERIFY(!QApplication::activePopupWidget());
    // Every visible top-level QMenu would fail the test.
    for (const QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<const QMenu *>(widget) && widget->isVisible()));
}

ORVANE_GUI_TEST_MAIN(DevToolsTest)
#include "tst_devtools.moc"
