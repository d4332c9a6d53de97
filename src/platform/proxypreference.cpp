/*
 * Turns the browser component's ProxySettings into the engine's proxy preference object, then
 * applies that object to Qt's application-wide proxy, returning user-facing text for any part it
 * cannot apply. refreshProxyResolution chains two DevTools commands: it gets the main frame id,
 * then starts a request to a closed local port from that frame. It calls done in every case.
 */
#include "proxypreference.h"

#include "devtoolsprotocol.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace {

// Ends every refusal that leaves the proxy unchanged. The bypass-list text does not use it,
// because the proxy has already been set by then.
const QString keepsConnection = QStringLiteral(" The connection stays as it was.");

struct ServerAddress
{
    // port is set to -1 by parseServer when it is missing or not a number.
    QNetworkProxy::ProxyType type = QNetworkProxy::HttpProxy;
    QString host;
    int port = 0;
};

// "host:port", "socks5://host:port" or "[v6 address]:port".
ServerAddress parseServer(QString server)
{
    ServerAddress address;
    // Only the socks5 prefix is stripped here; applyProxyPreference refuses socks4 before calling
    // this.
    if (server.startsWith(u"socks5://")) {
        address.type = QNetworkProxy::Socks5Proxy;
        server.remove(0, 9);
    }
    // Uses the last colon, so IPv6 colons stay in the host: "[::1]:1080" gives host "[::1]", then
    // "::1", with port 1080.
    const qsizetype colon = server.lastIndexOf(u':');
    bool ok = false;
    address.port = server.mid(colon + 1).toInt(&ok);
    // "proxy" with no colon or "proxy:abc" both give port -1, which the caller rejects.
    if (colon < 0 || !ok)
        address.port = -1;
    address.host = colon < 0 ? server : server.left(colon);
    if (address.host.startsWith(u'[') && address.host.endsWith(u']'))
        address.host = address.host.mid(1, address.host.size() - 2);
    return address;
}

} // namespace

QJsonObject proxyPreference(const ProxySettings &settings)
{
    switch (settings.type) {
    // Types 1 to 4 select a mode; any other value, 0 included, means a direct connection.
    case 1:
        return {{QStringLiteral("mode"), QStringLiteral("auto_detect")}};
    case 2:
        return {{QStringLiteral("mode"), QStringLiteral("system")}};
    case 3: {
        QString server = settings.server + u':' + QString::number(settings.port);
        if (settings.scheme == psSOCKS4)
            server.prepend(u"socks4://");
        else if (settings.scheme == psSOCKS5)
            server.prepend(u"socks5://");
        QJsonObject preference{{QStringLiteral("mode"), QStringLiteral("fixed_servers")},
                               {QStringLiteral("server"), server}};
        // An empty bypass list is left out, so applyProxyPreference does not report it as
        // unsupported.
        if (!settings.byPassList.isEmpty())
            preference.insert(QStringLiteral("bypass_list"), settings.byPassList);
        return preference;
    }
    case 4:
        return {{QStringLiteral("mode"), QStringLiteral("pac_script")},
                {QStringLiteral("pac_url"), settings.scriptUrl}};
    default:
        return {{QStringLiteral("mode"), QStringLiteral("direct")}};
    }
}

QString applyProxyPreference(const QJsonObject &preference)
{
    const QString mode = preference.value(u"mode").toString();
    if (mode == u"direct") {
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return {};
    }
    if (mode == u"system") {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return {};
    }
    // Auto detection and proxy scripts are refused without changing the current proxy.
    if (mode == u"auto_detect")
        return QStringLiteral("This browser cannot detect a proxy while it runs.")
               + keepsConnection;
    if (mode == u"pac_script")
        return QStringLiteral("This browser cannot use a proxy script while it runs.")
               + keepsConnection;
    // Any other mode, fixed_servers among them, is treated as a fixed server.
    const QString server = preference.value(u"server").toString();
    if (server.startsWith(u"socks4://"))
        return QStringLiteral("This browser cannot use SOCKS4 proxy servers.") + keepsConnection;
    const ServerAddress address = parseServer(server);
    // Rejects an empty host and any port outside 1 to 65535, including the -1 that parseServer
    // gives for a missing port.
    if (address.host.isEmpty() || address.port < 1 || address.port > 65535)
        return QStringLiteral("'%1' is not a proxy server this browser can use.").arg(server)
               + keepsConnection;
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(
            QNetworkProxy(address.type, address.host, quint16(address.port)));
    // The server is already applied at this point; only the bypass list is reported as ignored.
    if (preference.contains(u"bypass_list"))
        return QStringLiteral("This browser cannot apply a bypass list: every address but this "
                              "computer's own goes through the proxy server.");
    return {};
}

void refreshProxyResolution(DevToolsProtocol *protocol, std::function<void()> done)
{
    protocol->sendCommand(
            QStringLiteral("Page.getFrameTree"),
            {},
            [protocol, done = std::move(done)](const QJsonObject &result, const QString &error) {
                // If the frame tree cannot be read, no request is started, but done still runs.
                if (!error.isEmpty()) {
                    done();
                    return;
                }
                // A missing field gives an empty frame id, which is sent as it is.
                const QString frameId = result.value(u"frameTree")
                                                .toObject()
                                                .value(u"frame")
                                                .toObject()
                                                .value(u"id")
                                                .toString();
                // disableCache keeps the request from being answered from the cache. The second
                // command's result and error are both ignored.
                const QJsonObject options{{QStringLiteral("disableCache"), true},
                                          {QStringLiteral("includeCredentials"), false}};
                protocol->sendCommand(
                        QStringLiteral("Network.loadNetworkResource"),
                        {{QStringLiteral("frameId"), frameId},
                         {QStringLiteral("url"), QStringLiteral("http://127.0.0.1:0/")},
                         {QStringLiteral("options"), options}},
                        [done](const QJsonObject &, const QString &) { done(); });
            });
}
