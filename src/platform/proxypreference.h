#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class DevToolsProtocol;

// The kind of fixed proxy server.
enum TCefProxyScheme { psHTTP, psSOCKS4, psSOCKS5 };

// The proxy settings of the browser component.
struct ProxySettings
{
    int type = 0;
    TCefProxyScheme scheme = psHTTP;
    QString server;
    int port = 80;
    QString scriptUrl;
    QString byPassList;
};

// The engine's "proxy" preference for the settings: "mode" and, by mode, "server",
// "bypass_list" or "pac_url". It holds no credentials.
QJsonObject proxyPreference(const ProxySettings &settings);

// Makes the engine use the preference for its next connections. Gives what it could not apply,
// for the user, or an empty text when it applied all of it.
QString applyProxyPreference(const QJsonObject &preference);

// The engine reads its proxy settings again only when a request starts, so the first request
// after a change would still go the old way: this starts a request that goes nowhere (a closed
// port on this computer, which no proxy ever serves) and calls `done` when it has ended.
void refreshProxyResolution(DevToolsProtocol *protocol, std::function<void()> done);
