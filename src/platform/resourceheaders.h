#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class DevToolsProtocol;

// Header names and values in the engine's order; a header that occurs more than once has one
// pair per value.
using HttpHeaders = QList<std::pair<QString, QString>>;

// The headers of each request that the inspected page sends and of each response that it
// receives, read from the engine's network events and marked as the main frame's or not.
class ResourceHeaderEvents : public QObject
{
    Q_OBJECT

public:
    explicit ResourceHeaderEvents(DevToolsProtocol *protocol, QObject *parent = nullptr);

    // True once the engine reports the page's network events in the current session.
    bool isCapturing() const;

    // The engine's headers object, whose repeated headers are joined by line breaks, as pairs.
    static HttpHeaders headersOf(const QJsonObject &headers);

Q_SIGNALS:
    // For the main frame's latest request or response the headers come a second time when the
    // engine reports what went over the wire (cookies and added headers included) only later.
    void requestHeaders(bool isMainFrame, const HttpHeaders &headers);
    void responseHeaders(bool isMainFrame, const HttpHeaders &headers);
    // The engine reports the page's network events from now on, in a new session.
    void capturing();

private:
    void sessionReady();
    void eventReceived(const QString &method, const QJsonObject &params);
    void headersSent(const QString &requestId,
                     const QJsonObject &headers,
                     QString &latestMain,
                     QHash<QString, HttpHeaders> &early,
                     bool isRequest);
    void resourceEvent(const QJsonObject &params,
                       const QJsonObject &resource,
                       QString &latestMain,
                       QHash<QString, HttpHeaders> &early,
                       bool isRequest);

    DevToolsProtocol *m_protocol;
    bool m_capturing = false;
    QString m_mainFrameId;
    QList<std::pair<QString, QJsonObject>> m_beforeFrameTree;
    QString m_latestMainRequest;
    QString m_latestMainResponse;
    // Wire headers that came before the event they complete, by request id.
    QHash<QString, HttpHeaders> m_earlyRequestHeaders;
    QHash<QString, HttpHeaders> m_earlyResponseHeaders;
};
