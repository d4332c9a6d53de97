#include "shellfixture.h"
#include "support/guitest.h"

#include "platform/devtoolsprotocol.h"
#include "platform/proxypreference.h"
#include "platform/resourceheaders.h"
#include "tools/dialogs.h"
#include "tools/uPreferences.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// A proxy server on 127.0.0.1 that serves every page itself: an HTTP proxy that wants Basic
// credentials, or a SOCKS5 proxy without authentication. It records what it is asked.
class TinyProxy : public QObject
{
public:
    enum Kind { Http, Socks5 };

    explicit TinyProxy(Kind kind)
        : m_kind(kind)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    // Request lines, "CONNECT host:port" for SOCKS5, and "Proxy-Authorization: ..." lines.
    QList<QByteArray> seen;

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        auto greeted = std::make_shared<bool>(m_kind == Http);
        auto connected = std::make_shared<bool>(m_kind == Http);
        connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            *buffer += socket->readAll();
            if (!*greeted) {
                if (buffer->size() < 2 || buffer->size() < 2 + quint8(buffer->at(1)))
                    return;
                buffer->remove(0, 2 + quint8(buffer->at(1)));
                socket->write(QByteArray("\x05\x00", 2));
                *greeted = true;
            }
            if (!*connected) {
                if (buffer->size() < 5 || buffer->at(3) != 3)
                    return;
                const int length = 5 + quint8(buffer->at(4)) + 2;
                if (buffer->size() < length)
                    return;
                const quint16 port = quint16(quint8(buffer->at(length - 2)) << 8
                                             | quint8(buffer->at(length - 1)));
                seen.append("CONNECT " + buffer->mid(5, quint8(buffer->at(4))) + ':'
                            + QByteArray::number(port));
                buffer->remove(0, length);
                socket->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
                *connected = true;
            }
            for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                buffer->remove(0, end + 4);
                seen.append(lines.constFirst().trimmed());
                QByteArray authorization;
                for (const QByteArray &line : lines) {
                    if (line.toLower().startsWith("proxy-authorization:"))
                        authorization = line.trimmed();
                }
                if (m_kind == Http && authorization.isEmpty()) {
                    socket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                  "Proxy-Authenticate: Basic realm=\"till\"\r\n"
                                  "Content-Length: 0\r\n\r\n");
                    continue;
                }
                if (!authorization.isEmpty())
                    seen.append(authorization);
                const QByteArray body = "<!DOCTYPE html><p>served by the proxy</p>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    Kind m_kind;
    QTcpServer m_server;
};

struct DialogFields
{
    int type;
    int scheme;
    QString server, port, username, password, scriptUrl, byPassList, headerName, headerValue;

    static DialogFields of(const TPreferencesFrm &dialog)
    {
        return {dialog.ProxyTypeCbx->currentIndex(),
                dialog.ProxySchemeCb->currentIndex(),
                dialog.ProxyServerEdt->text(),
                dialog.ProxyPortEdt->text(),
                dialog.ProxyUsernameEdt->text(),
                dialog.ProxyPasswordEdt->text(),
                dialog.ProxyScriptURLEdt->text(),
                dialog.ProxyByPassListEdt->text(),
                dialog.HeaderNameEdt->text(),
                dialog.HeaderValueEdt->text()};
    }

    void fill(TPreferencesFrm &dialog) const
    {
        dialog.ProxyTypeCbx->setCurrentIndex(type);
        dialog.ProxySchemeCb->setCurrentIndex(scheme);
        dialog.ProxyServerEdt->setText(server);
        dialog.ProxyPortEdt->setText(port);
        dialog.ProxyUsernameEdt->setText(username);
        dialog.ProxyPasswordEdt->setText(password);
        dialog.ProxyScriptURLEdt->setText(scriptUrl);
        dialog.ProxyByPassListEdt->setText(byPassList);
        dialog.HeaderNameEdt->setText(headerName);
        dialog.HeaderValueEdt->setText(headerValue);
    }

    static DialogFields of(const ChromiumBrowser &browser)
    {
        return {browser.ProxyType,
                int(browser.ProxyScheme),
                browser.ProxyServer,
                QString::number(browser.ProxyPort),
                browser.ProxyUsername,
                browser.ProxyPassword,
                browser.ProxyScriptURL,
                browser.ProxyByPassList,
                browser.CustomHeaderName(),
                browser.CustomHeaderValue()};
    }

    bool operator==(const DialogFields &) const = default;
};

char *toString(const DialogFields &fields)
{
    return qstrdup(QStringLiteral("type %1 scheme %2 server '%3' port '%4' user '%5' script '%6' "
                                  "bypass '%7' header '%8: %9'")
                           .arg(fields.type)
                           .arg(fields.scheme)
                           .arg(fields.server,
                                fields.port,
                                fields.username,
                                fields.scriptUrl,
                                fields.byPassList,
                                fields.headerName,
                                fields.headerValue)
                           .toUtf8()
                           .constData());
}

// Answers the next showing of the dialog with `fields` and Ok.
void answerOk(const DialogFields &fields)
{
    TPreferencesFrm::setNextAnswer([fields](TPreferencesFrm &dialog) {
        fields.fill(dialog);
        return int(QDialog::Accepted);
    });
}

} // namespace

// The preferences dialog, the proxy it applies and the custom request header it sets.
class PreferencesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void proxyPreferenceFollowsTheSettings_data();
    void proxyPreferenceFollowsTheSettings();
    void cancelLeavesTheComponentAsItWas();
    void badPortAndWhatTheEngineCannotDoAreReported();
    void customHeaderGoesWithEveryRequestOfEveryFrame();
    void fixedProxyServersCarryThePages_data();
    void fixedProxyServersCarryThePages();

private:
    ChromiumBrowser &browser() const { return *m_shell->window->browserComponent(); }
    void startAndWaitForStartPage();
    void choosePreferences();
    // Chooses the preferences with `fields` and Ok, and waits until the engine uses them.
    void applyPreferences(const DialogFields &fields);

    std::unique_ptr<ShellFixture> m_shell;
};

void PreferencesTest::init()
{
    qRegisterMetaType<QWebEnginePage *>();
    m_shell = std::make_unique<ShellFixture>();
    m_shell->server.setPage("/wechat/memberAdmin/login.html", "<!DOCTYPE html><p>login</p>");
    m_shell->writeSettings();
    DialogSeam::recordMessageBoxes(true);
}

void PreferencesTest::cleanup()
{
    DialogSeam::recordMessageBoxes(false);
    DialogSeam::takeMessageBoxes();
    m_shell.reset();
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void PreferencesTest::startAndWaitForStartPage()
{
    m_shell->startAndWaitForStartPage();
    // The capture attaches beside the page while the start page loads.
    const auto *capture
            = m_shell->window->browserComponent()->devTools()->findChild<ResourceHeaderEvents *>();
    QVERIFY(capture);
    QTRY_VERIFY_WITH_TIMEOUT(capture->isCapturing(), 15000);
}

void PreferencesTest::choosePreferences()
{
    m_shell->window->findChild<QAction *>(QStringLiteral("Preferences1"))->trigger();
}

void PreferencesTest::applyPreferences(const DialogFields &fields)
{
    QSignalSpy updated(&browser(), &ChromiumBrowser::PreferencesUpdated);
    answerOk(fields);
    choosePreferences();
    QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 10000);
}

void PreferencesTest::proxyPreferenceFollowsTheSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QString>("byPassList");
    QTest::addColumn<QByteArray>("preference");

    QTest::newRow("direct, with a server filled in")
            << 0 << int(psSOCKS5) << QString() << QByteArray(R"({"mode":"direct"})");
    QTest::newRow("autodetect") << 1 << int(psHTTP) << QString()
                                << QByteArray(R"({"mode":"auto_detect"})");
    QTest::newRow("system") << 2 << int(psHTTP) << QString() << QByteArray(R"({"mode":"system"})");
    QTest::newRow("fixed HTTP") << 3 << int(psHTTP) << QString()
                                << QByteArray(
                                           R"({"mode":"fixed_servers","server":"10.0.0.1:1080"})");
    QTest::newRow("fixed SOCKS4")
            << 3 << int(psSOCKS4) << QString()
            << QByteArray(R"({"mode":"fixed_servers","server":"socks4://10.0.0.1:1080"})");
    QTest::newRow("fixed SOCKS5 with a bypass list")
            << 3 << int(psSOCKS5) << QStringLiteral("*.shop.lan")
            << QByteArray(R"({"bypass_list":"*.shop.lan","mode":"fixed_servers",)"
                          R"("server":"socks5://10.0.0.1:1080"})");
    QTest::newRow("PAC script")
            << 4 << int(psHTTP) << QString()
            << QByteArray(R"({"mode":"pac_script","pac_url":"http://10.0.0.1/proxy.pac"})");
}

void PreferencesTest::proxyPreferenceFollowsTheSettings()
{
    QFETCH(int, type);
    QFETCH(int, scheme);
    QFETCH(QString, byPassList);
    QFETCH(QByteArray, preference);
    const ProxySettings settings{type,
                                 TCefProxyScheme(scheme),
                                 QStringLiteral("10.0.0.1"),
                                 1080,
                                 QStringLiteral("http://10.0.0.1/proxy.pac"),
                                 byPassList};
    QCOMPARE(QJsonDocument(proxyPreference(settings)).toJson(QJsonDocument::Compact), preference);
}

void PreferencesTest::cancelLeavesTheComponentAsItWas()
{
    m_shell->profile = std::make_unique<ShellProfile>(m_shell->home.path());
    m_shell->window
            = std::make_unique<TOrvaneFrm>(m_shell->profile->profile(), m_shell->profile->bridge());
    const auto *dialog
            = m_shell->window->findChild<TPreferencesFrm *>(QStringLiteral("PreferencesFrm"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(dialog->minimumSize(), QSize(428, 363));
    QCOMPARE(dialog->maximumSize(), QSize(428, 363));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog->GroupBox1->title(), QStringLiteral(" Proxy "));
    QCOMPARE(dialog->GroupBox2->title(), QStringLiteral(" Custom header "));
    QStringList types, schemes;
    for (int i = 0; i < dialog->ProxyTypeCbx->count(); ++i)
        types.append(dialog->ProxyTypeCbx->itemText(i));
    for (int i = 0; i < dialog->ProxySchemeCb->count(); ++i)
        schemes.append(dialog->ProxySchemeCb->itemText(i));
    QCOMPARE(types,
             QStringList({u"Direct"_s,
                          u"Autodetect"_s,
                          u"System"_s,
                          u"Fixed servers"_s,
                          u"PAC script"_s}));
    QCOMPARE(schemes, QStringList({u"HTTP"_s, u"SOCKS4"_s, u"SOCKS5"_s}));
    QCOMPARE(dialog->ProxyPortEdt->maxLength(), 5);
    QCOMPARE(dialog->ProxyPasswordEdt->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog->Button1->autoDefault() && !dialog->Button2->autoDefault());

    ChromiumBrowser &component = browser();
    component.ProxyType = 3;
    component.ProxyScheme = psSOCKS5;
    component.ProxyServer = QStringLiteral("10.0.0.1");
    component.ProxyPort = 1080;
    component.ProxyUsername = QStringLiteral("cashier");
    component.ProxyPassword = QStringLiteral("secret");
    component.ProxyScriptURL = QStringLiteral("http://10.0.0.1/proxy.pac");
    component.ProxyByPassList = QStringLiteral("*.shop.lan");
    component.setCustomHeaderName(QStringLiteral("X-Till"));
    component.setCustomHeaderValue(QStringLiteral("7"));
    const DialogFields before = DialogFields::of(component);
    QCOMPARE(before.scheme, 2);

    QList<DialogFields> shown;
    for (int showing = 0; showing < 2; ++showing) {
        TPreferencesFrm::setNextAnswer([&shown](TPreferencesFrm &preferences) {
            shown.append(DialogFields::of(preferences));
            DialogFields{0, 1, u"a"_s, u"1"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}.fill(
                    preferences);
            return int(QDialog::Rejected);
        });
        choosePreferences();
    }
    QCOMPARE(shown, QList<DialogFields>({before, before}));
    QCOMPARE(DialogFields::of(component), before);
    QVERIFY(DialogSeam::takeMessageBoxes().isEmpty());
}

void PreferencesTest::badPortAndWhatTheEngineCannotDoAreReported()
{
    startAndWaitForStartPage();
    QSignalSpy updated(&browser(), &ChromiumBrowser::PreferencesUpdated);
    // The port is converted after the type and the server are written; nothing after it is.
    answerOk({3,
              0,
              u"127.0.0.1"_s,
              u""_s,
              u"cashier"_s,
              u"secret"_s,
              u""_s,
              u""_s,
              u"X-Till"_s,
              u"7"_s});
    choosePreferences();
    QCOMPARE(DialogSeam::takeMessageBoxes(),
             QList<QString>({QStringLiteral("'' is not a valid integer value")}));
    QCOMPARE(DialogFields::of(browser()),
             DialogFields(
                     {3, 0, u"127.0.0.1"_s, u"80"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}));
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);

    // A proxy script cannot be switched to while the engine runs: said, and not pretended.
    answerOk({4,
              0,
              u"127.0.0.1"_s,
              u"80"_s,
              u""_s,
              u""_s,
              u"http://127.0.0.1/proxy.pac"_s,
              u""_s,
              u""_s,
              u""_s});
    choosePreferences();
    QCOMPARE(DialogSeam::takeMessageBoxes(),
             QList<QString>({QStringLiteral("This browser cannot use a proxy script while it "
                                            "runs. The connection stays as it was.")}));
    QCOMPARE(browser().ProxyType, 4);
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, 10000);
}

void PreferencesTest::customHeaderGoesWithEveryRequestOfEveryFrame()
{
    HttpServer &server = m_shell->server;
    const QUrl inner
            = server.urlWithHost(QStringLiteral("localhost"), QStringLiteral("/inner.html"));
    server.setPage("/framed.html",
                   "<!DOCTYPE html><img src=\"/outer.gif\"><iframe src=\"" + inner.toEncoded()
                           + "\"></iframe>");
    server.setPage("/inner.html", "<!DOCTYPE html><img src=\"/inner.gif\">");
    const QList<QByteArray> paths = {"/framed.html", "/outer.gif", "/inner.html", "/inner.gif"};
    startAndWaitForStartPage();

    answerOk({0, 0, u""_s, u"80"_s, u""_s, u""_s, u""_s, u""_s, u"X-Till-Id"_s, u"till 7"_s});
    choosePreferences();
    QVERIFY(m_shell->load(server.url(QStringLiteral("/framed.html"))));
    for (const QByteArray &path : paths) {
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsFor(path).size(), 1, 15000);
        QCOMPARE(server.requestsFor(path).constLast().header("X-Till-Id"), QByteArray("till 7"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
            m_shell->window->requestHeaders().contains(QStringLiteral("X-Till-Id=till 7")), 10000);

    // A name with an empty value adds nothing.
    answerOk({0, 0, u""_s, u"80"_s, u""_s, u""_s, u""_s, u""_s, u"X-Till-Id"_s, u""_s});
    choosePreferences();
    QVERIFY(m_shell->load(server.url(QStringLiteral("/framed.html"))));
    for (const QByteArray &path : paths) {
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsFor(path).size(), 2, 15000);
        QCOMPARE(server.requestsFor(path).constLast().header("X-Till-Id"), QByteArray());
    }
}

void PreferencesTest::fixedProxyServersCarryThePages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<QList<QByteArray>>("seen");

    // Basic credentials for cashier:secret.
    QTest::newRow("HTTP with credentials")
            << int(TinyProxy::Http) << 0
            << QList<QByteArray>{"GET http://orvane.test/till.html HTTP/1.1",
                                 "GET http://orvane.test/till.html HTTP/1.1",
                                 "Proxy-Authorization: Basic Y2FzaGllcjpzZWNyZXQ="};
    QTest::newRow("SOCKS5") << int(TinyProxy::Socks5) << 2
                            << QList<QByteArray>{"CONNECT orvane.test:80",
                                                 "GET /till.html HTTP/1.1"};
}

void PreferencesTest::fixedProxyServersCarryThePages()
{
    QFETCH(int, kind);
    QFETCH(int, scheme);
    QFETCH(QList<QByteArray>, seen);
    TinyProxy proxy{TinyProxy::Kind(kind)};
    startAndWaitForStartPage();
    const QString port = QString::number(proxy.port());

    applyPreferences({3,
                      scheme,
                      u"127.0.0.1"_s,
                      port,
                      u"cashier"_s,
                      u"secret"_s,
                      u""_s,
                      u""_s,
                      u""_s,
                      u""_s});
    QVERIFY(DialogSeam::takeMessageBoxes().isEmpty());
    QVERIFY(m_shell->load(QUrl(QStringLiteral("http://orvane.test/till.html"))));
    QCOMPARE(m_shell->evaluate(QStringLiteral("document.body.innerText")).toString(),
             QStringLiteral("served by the proxy"));
    QCOMPARE(proxy.seen, seen);

    // Direct again: the server stays in the component, and the proxy is asked nothing more.
    applyPreferences({0,
                      scheme,
                      u"127.0.0.1"_s,
                      port,
                      u"cashier"_s,
                      u"secret"_s,
                      u""_s,
                      u""_s,
                      u""_s,
                      u""_s});
    QVERIFY(m_shell->load(QUrl(QStringLiteral("http://orvane.test/direct.html"))));
    QCOMPARE(proxy.seen, seen);
    QCOMPARE(browser().ProxyServer, QStringLiteral("127.0.0.1"));
}

ORVANE_GUI_TEST_MAIN(PreferencesTest)
#include "tst_preferences.moc"
