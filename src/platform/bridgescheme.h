#pragma once

#include "bridge/uJsCallBack.h"

#include <QList>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

class QUrl;

// The private URL scheme over which the page bridge carries calls of
// myextension.delphicallback from every frame to the browser process.
namespace BridgeScheme {
QByteArray name();
// Registers the scheme with the engine; must run before the QApplication is created.
void registerScheme();
// The call that an address of the scheme carries; false when it is not a well-formed call.
bool parseCall(const QUrl &url, QString &functionName, QList<V8Value> &arguments);
} // namespace BridgeScheme

// Receives the bridge's requests and reports each call with the true origin of the frame that
// made it, taken from the engine (the request's initiator), never from the request itself.
class BridgeSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    explicit BridgeSchemeHandler(QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

Q_SIGNALS:
    void callReceived(const QString &functionName,
                      const QList<V8Value> &arguments,
                      const QString &origin);
};
