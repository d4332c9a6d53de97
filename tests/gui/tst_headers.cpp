/*
 * Tests that the headers of the main frame's last request and response are captured through the
 * developer-tools protocol and shown in the text viewer. Each test gets a fresh ShellFixture in
 * init, with message boxes recorded rather than shown, so showViewer reads the viewer's text from
 * DialogSeam instead of waiting on a window. The expected viewer text is built by viewerText from
 * the same lists the window reports, so the layout and the captured data are checked apart.
 * startAndWaitForStartPage makes sure the capture object exists and is capturing before any
 * measured load.
 */
#include "shellfixture.h"
#include "support/guitest.h"

#include "platform/devtoolsprotocol.h"
#include "platform/resourceheaders.h"
#include "tools/dialogs.h"
#include "tools/uSimpleTextViewer.h"
#include "ui/windowmessages.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QWebEngineView>

namespace {

// Separator of 26 dashes that frames each section heading in the viewer text.
const QString rule(26, u'-');

QString viewerText(const QStringList &request, const QStringList &response)
{
    // Rule, heading, rule, one line per header, an empty line, then the same framing for
    // responses, joined by newlines; with both lists empty this gives three framing lines, an
    // empty line and three more.
    return (QStringList{rule, QStringLiteral("Request headers : "), rule} + request
            + QStringList{QString(), rule, QStringLiteral("Response headers : "), rule} + response)
            .join(u'\n');
}

// A 1 x 1 GIF.
const QByteArray gif
        = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

} // namespace

// The headers of the main frame's last request and response, and the viewer that shows them.
class HeadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void viewerBeforeAnyLoadShowsEmptySections();
    void mainFrameHeadersAreCapturedAndShown();
    void captureGoesOnWhileTheDeveloperToolsAreOpen();

private:
    void startAndWaitForStartPage();
    QString showViewer();

    // Recreated for every test, so no window, page or settings carry over between tests.
    std::unique_ptr<ShellFixture> m_shell;
};

void HeadersTest::init()
{
    m_shell = std::make_unique<ShellFixture>();
    // Gives the login path a page so the start-page load can complete.
    m_shell->server.setPage("/wechat/memberAdmin/login.html", "<!DOCTYPE html><p>login</p>");
    m_shell->writeSettings();
    // From here message boxes are recorded instead of shown; showViewer relies on this to read the
    // viewer's text.
    DialogSeam::recordMessageBoxes(true);
}

void HeadersTest::cleanup()
{
    DialogSeam::recordMessageBoxes(false);
    // Drains boxes left by the test so they cannot appear in the next test's results.
    DialogSeam::takeMessageBoxes();
    m_shell.reset();
}

void HeadersTest::startAndWaitForStartPage()
{
    m_shell->startAndWaitForStartPage();
    // The capture attaches beside the page while the start page loads.
    const auto *capture
            = m_shell->window->browserComponent()->devTools()->findChild<ResourceHeaderEvents *>();
    // Fails at once if no capture object sits on the window's protocol client.
    QVERIFY(capture);
    // Capturing starts asynchronously, so it is polled for up to 15 seconds before any load is
    // measured.
    QTRY_VERIFY_WITH_TIMEOUT(capture->isCapturing(), 15000);
}

// Posts the message that opens the viewer; the viewer records its text instead of waiting.
QString HeadersTest::showViewer()
{
    // Posted rather than sent, so the window handles it in the event loop that the wait below
    // keeps running.
    QCoreApplication::postEvent(m_shell->window.get(), new OrvaneMessageEvent(msgShowResponse));
    QList<QString> shown;
    // Takes recorded boxes on each poll until at least one appears or five seconds pass; on
    // timeout a marker text is returned so the comparison shows a readable mismatch.
    if (!QTest::qWaitFor(
                [&] {
                    shown += DialogSeam::takeMessageBoxes();
                    return !shown.isEmpty();
                },
                5000))
        return QStringLiteral("(the viewer was not shown)");
    // Only the first recorded box counts; later ones are ignored.
    return shown.constFirst();
}

void HeadersTest::viewerBeforeAnyLoadShowsEmptySections()
{
    // Builds the profile and window by hand without starting a load, so the viewer opens before
    // any request or response has been seen.
    m_shell->profile = std::make_unique<ShellProfile>(m_shell->home.path());
    m_shell->window
            = std::make_unique<TOrvaneFrm>(m_shell->profile->profile(), m_shell->profile->bridge());
    // With nothing captured both sections are empty.
    QCOMPARE(showViewer(), viewerText({}, {}));

    // The viewer stays a child of the window, so it can be looked up by object name after its text
    // was taken.
    const auto *viewer = m_shell->window->findChild<TSimpleTextViewerFrm *>(
            QStringLiteral("SimpleTextViewerFrm"));
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Simple text viewer"));
    // Equal minimum and maximum sizes fix the viewer at 694 by 572.
    QCOMPARE(viewer->minimumSize(), QSize(694, 572));
    QCOMPARE(viewer->maximumSize(), QSize(694, 572));
    // No minimise or maximise buttons on the fixed-size viewer.
    QVERIFY(!(viewer->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(viewer->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(viewer->font().pixelSize(), 11);
    // Read-only text with both scroll bars always shown; its content must match the recorded box
    // text.
    QVERIFY(viewer->Memo1->isReadOnly());
    QCOMPARE(viewer->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(viewer->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(viewer->Memo1->toPlainText(), viewerText({}, {}));
}

void HeadersTest::mainFrameHeadersAreCapturedAndShown()
{
    HttpServer &server = m_shell->server;
    // The image is asked for once the page has loaded, then a frame of another origin.
    const QUrl inner
            = server.urlWithHost(QStringLiteral("localhost"), QStringLiteral("/inner.html"));
    HttpServer::Response page;
    // After the load the script asks for /late.gif and, whether it loads or fails, adds an iframe
    // from the localhost origin; so the image's response is the main frame's last, and the frame's
    // responses follow it.
    page.body = "<!DOCTYPE html><body><script>addEventListener('load', function () {"
                "  var image = new Image();"
                "  image.onload = image.onerror = function () {"
                "    var frame = document.createElement('iframe');"
                "    frame.src = '"
                + inner.toEncoded()
                + "';"
                  "    document.body.appendChild(frame);"
                  "  };"
                  "  image.src = '/late.gif';"
                  "});</script></body>";
    // The cookie set here must come back on the image's request.
    page.headers = {"Set-Cookie: till=7"};
    server.setResponse("/page.html", page);
    HttpServer::Response image;
    image.contentType = "image/gif";
    image.body = gif;
    // Two headers with one name, to check that repeats stay separate lines in the order sent.
    image.headers = {"X-Twice: one", "X-Twice: two"};
    server.setResponse("/late.gif", image);
    HttpServer::Response frame;
    frame.body = "<!DOCTYPE html><p>inner</p><img src=\"/inner.gif\">";
    // Marker that must never show up among the main frame's headers.
    frame.headers = {"X-Inner: yes"};
    server.setResponse("/inner.html", frame);
    server.setResponse("/inner.gif", image);

    startAndWaitForStartPage();
    // Collects the headers of responses outside the main frame, to tell when the frame's page and
    // image have passed the capture.
    QList<HttpHeaders> innerResponses;
    connect(m_shell->window->browserComponent(),
            &ChromiumBrowser::ResourceResponse,
            this,
            [&](QWebEnginePage *, bool isMainFrame, const HttpHeaders &headers) {
                if (!isMainFrame)
                    innerResponses.append(headers);
            });
    QVERIFY(m_shell->load(server.url(QStringLiteral("/page.html"))));
    // The frame's image request shows the whole chain of loads has run.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestsFor("/inner.gif").size(), 1, 15000);
    // Both of the frame's responses have been through the capture.
    QTRY_COMPARE_WITH_TIMEOUT(innerResponses.size(), 2, 15000);

    // Read only after the frame's two responses arrived, so these lists prove frame traffic did
    // not replace the main frame's last headers.
    const QStringList request = m_shell->window->requestHeaders();
    const QStringList response = m_shell->window->responseHeaders();
    // The image's request as it went over the wire, with the page's cookie.
    QVERIFY2(request.contains(QStringLiteral("Cookie=till=7")), qPrintable(request.join(u'|')));
    QVERIFY2(request.contains(QStringLiteral("Host=127.0.0.1:%1").arg(server.port())),
             qPrintable(request.join(u'|')));
    // Exactly one Accept header starting with image/, which marks the request as the image's and
    // not the page's.
    QVERIFY2(request.filter(QStringLiteral("Accept=image/")).size() == 1,
             qPrintable(request.join(u'|')));
    // The image's response, its repeated header as two lines in the order sent.
    const qsizetype twice = response.indexOf(QStringLiteral("X-Twice=one"));
    // value() gives an empty string past the end, so a missing second line fails the check instead
    // of reading out of range.
    QVERIFY2(twice >= 0 && response.value(twice + 1) == u"X-Twice=two",
             qPrintable(response.join(u'|')));
    QVERIFY(response.contains(QStringLiteral("Content-Type=image/gif")));
    // Nothing from the frame's response may appear in the main frame's headers.
    QVERIFY(response.filter(QStringLiteral("X-Inner")).isEmpty());

    // The viewer shows the very lists the window reports, laid out as viewerText builds them.
    QCOMPARE(showViewer(), viewerText(request, response));
}

void HeadersTest::captureGoesOnWhileTheDeveloperToolsAreOpen()
{
    // Two pages that differ only in their X-Page header, so each load's response can be told
    // apart.
    for (const char *name : {"a", "b"}) {
        HttpServer::Response page;
        page.body = "<!DOCTYPE html><p>page</p>";
        page.headers = {QByteArray("X-Page: ") + name};
        m_shell->server.setResponse(QByteArray("/") + name + ".html", page);
    }
    startAndWaitForStartPage();
    DevToolsProtocol *protocol = m_shell->window->browserComponent()->devTools();
    auto *capture = protocol->findChild<ResourceHeaderEvents *>();
    QVERIFY(capture && capture->isCapturing());
    // The test expects one emission after the tools open and a second after they close.
    QSignalSpy capturing(capture, &ResourceHeaderEvents::capturing);

    QCoreApplication::postEvent(m_shell->window.get(), new OrvaneMessageEvent(msgShowDevTools));
    QTRY_COMPARE_WITH_TIMEOUT(capturing.size(), 1, 15000);
    // A load while the front end is open must still update the response headers.
    QVERIFY(protocol->isFrontEndOpen());
    QVERIFY(m_shell->load(m_shell->server.url(QStringLiteral("/a.html"))));
    QTRY_VERIFY_WITH_TIMEOUT(
            m_shell->window->responseHeaders().contains(QStringLiteral("X-Page=a")), 15000);
    // The user's tools are the engine's whole front end, working beside the capture.
    auto *tools = m_shell->window->findChild<QWidget *>(QStringLiteral("DevTools"))
                          ->findChild<QWebEngineView *>();
    QVERIFY(tools);
    QVariant frontEnd;
    // The comma expression starts a new script run on each poll and checks the result of an
    // earlier one, since runJavaScript answers asynchronously.
    QTRY_VERIFY_WITH_TIMEOUT(
            (tools->page()->runJavaScript(QStringLiteral("typeof UI"),
                                          [&](const QVariant &value) { frontEnd = value; }),
             frontEnd.toString() == u"object"),
            15000);

    QCoreApplication::postEvent(m_shell->window.get(), new OrvaneMessageEvent(msgHideDevTools));
    // After the tools close, capture must go on for the next load.
    QTRY_COMPARE_WITH_TIMEOUT(capturing.size(), 2, 15000);
    QVERIFY(!protocol->isFrontEndOpen());
    // This load can only be seen in the response headers if capturing resumed.
    QVERIFY(m_shell->load(m_shell->server.url(QStringLiteral("/b.html"))));
    QTRY_VERIFY_WITH_TIMEOUT(
            m_shell->window->responseHeaders().contains(QStringLiteral("X-Page=b")), 15000);
}

ORVANE_GUI_TEST_MAIN(HeadersTest)
#include "tst_headers.moc"
