#include "shellfixture.h"
#include "support/guitest.h"

#include <QRegularExpression>

// The page bridge end to end: real pages on 127.0.0.1 call myextension.delphicallback, and the
// shell's services act on the pole display (a pseudo-terminal) and on Softconfig.ini.
class PageBridgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void amountReachesTheDisplay();
    void callsArriveCompleteAndInOrder();
    void callsThatAreNotCommandsSendNothing();
    void untrustedFramesCannotUseTheBridge();
    void savedCredentialsAreFilledBackExactly();
    void credentialsAreNeverFilledIntoAnUntrustedPage();
    void navigationToTheBridgeIsRefused();
    void tooLargeTextIsRefusedNotCut();

private:
    // Evaluates the call in the main frame; arguments is pasted in as script source, so strings
    // need their own quotes.
    void call(const QString &arguments)
    {
        m_shell->evaluate(QStringLiteral("myextension.delphicallback(") + arguments + u')');
    }

    std::unique_ptr<ShellFixture> m_shell;
};

// Records the callback's type and the 2001 call's result once the DOM is ready; the three text
// areas are the fields that credential filling writes into.
static const QByteArray loginPage = R"(<!DOCTYPE html><html><body>
<textarea id="AuthCode"></textarea><textarea id="UserCode"></textarea>
<textarea id="UserPassword"></textarea>
<script>
document.addEventListener('DOMContentLoaded', function () {
    window.callbackType = typeof myextension.delphicallback;
    window.callbackResult = myextension.delphicallback(2001, '');
});
</script></body></html>)";

void PageBridgeTest::init()
{
    m_shell = std::make_unique<ShellFixture>();
    // The display's pseudo-terminal must be open before the shell starts.
    QVERIFY(m_shell->pty.isValid());
    m_shell->server.setPage("/wechat/memberAdmin/login.html", loginPage);
    m_shell->server.setPage("/pay.html", "<!DOCTYPE html><html><body>cashier</body></html>");
    m_shell->writeSettings();
    m_shell->start();
    // The shell sends 0.00 at start; reading those 8 bytes takes them out of the way of later
    // checks.
    QCOMPARE(m_shell->readDisplay(8), displayCommand("0.00"));
    QTRY_VERIFY_WITH_TIMEOUT(
            !m_shell->server.requestsFor("/wechat/memberAdmin/login.html").isEmpty(), 15000);
    // Waits until the bridge is in the page before any test calls it.
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->evaluate(QStringLiteral("window.callbackType")).toString(),
                              QStringLiteral("function"),
                              15000);
}

void PageBridgeTest::cleanup()
{
    m_shell.reset();
}

void PageBridgeTest::amountReachesTheDisplay()
{
    // The 2001 call made at DOMContentLoaded gave the page no value.
    QCOMPARE(m_shell->evaluate(QStringLiteral("typeof window.callbackResult")).toString(),
             QStringLiteral("undefined"));
    // '12.5' is shown with two decimals as 12.50, 9 bytes against 8 for 0.00, so the framing adds
    // 4 bytes to the amount's text.
    call(QStringLiteral("2003, '12.5'"));
    QCOMPARE(m_shell->readDisplay(9), displayCommand("12.50"));
    // A number as the second argument is carried as its text.
    call(QStringLiteral("2003, 7.999"));
    // 7.999 is shown rounded to 8.00.
    QCOMPARE(m_shell->readDisplay(8), displayCommand("8.00"));
    // 2004 sets the display back to 0.00 whatever text comes with it.
    call(QStringLiteral("2004, 'ignored'"));
    QCOMPARE(m_shell->readDisplay(8), displayCommand("0.00"));
}

void PageBridgeTest::callsArriveCompleteAndInOrder()
{
    QByteArray expected;
    // 300 amounts, 0.50 to 299.50, sent in one script run; the display must get them all, byte for
    // byte and in send order, within 20 seconds.
    for (int i = 0; i < 300; ++i)
        expected += displayCommand(QByteArray::number(i) + ".50");
    m_shell->evaluate(QStringLiteral(
            "for (var i = 0; i < 300; ++i) myextension.delphicallback(2003, i + '.5');"));
    QCOMPARE(m_shell->readDisplay(expected.size(), 20000), expected);
}

void PageBridgeTest::callsThatAreNotCommandsSendNothing()
{
    // A string code, a fractional code, an unknown code and an empty amount each send nothing, so
    // the valid call after them is the first and only thing read.
    call(QStringLiteral("'2003', '5'"));
    call(QStringLiteral("2003.5, '5'"));
    call(QStringLiteral("2007, '5'"));
    call(QStringLiteral("2003, ''"));
    call(QStringLiteral("2003, '6'"));
    QCOMPARE(m_shell->readDisplay(8), displayCommand("6.00"));
    // Nothing else arrives within 300 ms.
    QCOMPARE(m_shell->displayReceivedWithin(300), QByteArray());
}

void PageBridgeTest::untrustedFramesCannotUseTheBridge()
{
    // "localhost" is the same server under another origin, which the settings do not trust.
    m_shell->server.setPage(
            "/frames.html",
            "<!DOCTYPE html><html><body><iframe src=\""
                    + m_shell->server
                              .urlWithHost(QStringLiteral("localhost"),
                                           QStringLiteral("/child.html"))
                              .toEncoded()
                    + "\"></iframe><iframe sandbox=\"allow-scripts\" src=\"/child.html\">"
                      "</iframe></body></html>");
    // Each child frame tries the bridge, then fetches /child-ran, so two such requests show both
    // frames' scripts ran past the call.
    m_shell->server.setPage("/child.html",
                            "<script>myextension.delphicallback(2003, '99');"
                            "fetch('/child-ran').catch(function () {});</script>");
    QVERIFY(m_shell->load(m_shell->server.url(QStringLiteral("/frames.html"))));
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->server.requestsFor("/child-ran").size(), 2, 15000);
    // This trusted call must be the only amount the display gets; a 99 from either frame would
    // have come first.
    call(QStringLiteral("2003, '1'"));
    QCOMPARE(m_shell->readDisplay(8), displayCommand("1.00"));
    QCOMPARE(m_shell->displayReceivedWithin(300), QByteArray());
}

void PageBridgeTest::savedCredentialsAreFilledBackExactly()
{
    // Before the save, the login page has been filled with the user code from the settings the
    // fixture wrote.
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->evaluate(QStringLiteral("document.getElementById('UserCode').value"))
                    .toString(),
            QStringLiteral("boss"),
            10000);
    // Text areas keep line breaks, which input elements strip. The settings file refuses a code
    // with a line break (it would break the line), so the password carries it: it is stored as
    // hex. The cipher keeps one byte a character, so the password stays within Latin-1.
    const QString userCode = QString::fromUtf16(u"o'ne\"il\\ \u2028</script>");
    const QString password = QString::fromUtf16(u"p\u00e4ss w\"r\nd");
    // The same values as script literals; in the page the escapes decode to userCode and password,
    // and JSON.stringify carries them as the 2005 call's text.
    m_shell->evaluate(QStringLiteral("window.savedUser = %1; window.savedPass = %2;"
                                     "myextension.delphicallback(2005, JSON.stringify({usercode: "
                                     "savedUser, authcode: '321', userpass: savedPass}))")
                              .arg(QStringLiteral("'o\\'ne\"il\\\\ \\u2028</script>'"),
                                   QStringLiteral("'p\\u00e4ss w\"r\\nd'")));
    // The save is seen once AuthCode=321 is in the settings; the password is stored as 32
    // upper-case hex digits.
    QTRY_VERIFY_WITH_TIMEOUT(m_shell->settingsText().contains(QStringLiteral("AuthCode=321")),
                             10000);
    const QRegularExpression storedPass(QStringLiteral("Pass=([0-9A-F]{32})\r?\n"));
    QVERIFY2(storedPass.match(m_shell->settingsText()).hasMatch(),
             qPrintable(m_shell->settingsText()));

    // Reloading the login page fills the three areas again; each must equal the original exactly,
    // quotes, backslash, line separator and line break included.
    QVERIFY(m_shell->load(m_shell->server.url(m_shell->loginPath())));
    QTRY_COMPARE_WITH_TIMEOUT(
            m_shell->evaluate(QStringLiteral("document.getElementById('UserPassword').value"))
                    .toString(),
            password,
            10000);
    QCOMPARE(m_shell->evaluate(QStringLiteral("document.getElementById('UserCode').value"))
                     .toString(),
             userCode);
    QCOMPARE(m_shell->evaluate(QStringLiteral("document.getElementById('AuthCode').value"))
                     .toString(),
             QStringLiteral("321"));
}

void PageBridgeTest::credentialsAreNeverFilledIntoAnUntrustedPage()
{
    // A trusted frame asks for the fill while the main frame is of another origin.
    m_shell->server.setPage(
            "/outer.html",
            "<!DOCTYPE html><html><body><input id=\"AuthCode\"><input id=\"UserCode\">"
            "<iframe src=\""
                    + m_shell->server.url(QStringLiteral("/inner.html")).toEncoded()
                    + "\"></iframe></body></html>");
    m_shell->server.setPage("/inner.html",
                            "<script>myextension.delphicallback(2001, '');"
                            "fetch('/inner-ran').catch(function () {});</script>");
    QVERIFY(m_shell->load(m_shell->server.urlWithHost(QStringLiteral("localhost"),
                                                      QStringLiteral("/outer.html"))));
    // After the frame's script has run, 300 ms more gives any fill time to land before the field
    // is checked empty.
    QTRY_COMPARE_WITH_TIMEOUT(m_shell->server.requestsFor("/inner-ran").size(), 1, 15000);
    QTest::qWait(300);
    QCOMPARE(m_shell->evaluate(QStringLiteral("document.getElementById('UserCode').value"))
                     .toString(),
             QString());
}

void PageBridgeTest::navigationToTheBridgeIsRefused()
{
    QVERIFY(m_shell->load(m_shell->server.url(QStringLiteral("/pay.html"))));
    // Script navigation to the bridge's own scheme must neither reach the display nor leave the
    // page.
    m_shell->evaluate(
            QStringLiteral("location.href = 'orvane-bridge://call/delphicallback?i=2003&s=0039'"));
    QCOMPARE(m_shell->displayReceivedWithin(500), QByteArray());
    QCOMPARE(m_shell->page()->url(), m_shell->server.url(QStringLiteral("/pay.html")));
}

void PageBridgeTest::tooLargeTextIsRefusedNotCut()
{
    // 600000 characters are refused whole: no cut amount reaches the display, and the next call
    // still works.
    call(QStringLiteral("2003, '1'.repeat(600000)"));
    call(QStringLiteral("2003, '2'"));
    QCOMPARE(m_shell->readDisplay(8), displayCommand("2.00"));
    QCOMPARE(m_shell->displayReceivedWithin(300), QByteArray());
}

ORVANE_GUI_TEST_MAIN(PageBridgeTest)
#include "tst_pagebridge.moc"
