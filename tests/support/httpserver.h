#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A real HTTP/1.1 server on 127.0.0.1 for tests: serves fixed responses by path and records
// every request it receives.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        // Extra header lines, "Name: value" each.
        QList<QByteArray> headers;
        // Sent without Content-Length, the connection closed at the end.
        bool withoutLength = false;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
    };

    explicit HttpServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path = QStringLiteral("/")) const;
    // The same server under another host name, so pages can be of another origin.
    QUrl urlWithHost(const QString &host, const QString &path) const;
    quint16 port() const;

    void setResponse(const QByteArray &path, const Response &response);
    void setPage(const QByteArray &path, const QByteArray &html);
    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsFor(const QByteArray &path) const;

Q_SIGNALS:
    void requestReceived(const HttpServer::Request &request);

private:
    void handleConnection();
    void handleReadyRead(QTcpSocket *socket);

    QTcpServer *m_server;
    QMap<QByteArray, Response> m_responses;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};
