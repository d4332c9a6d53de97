#include "httpserver.h"

#include <QTcpServer>
#include <QTcpSocket>

QByteArray HttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::handleConnection);
}

bool HttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost);
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QUrl HttpServer::url(const QString &path) const
{
    return urlWithHost(QStringLiteral("127.0.0.1"), path);
}

QUrl HttpServer::urlWithHost(const QString &host, const QString &path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port()).arg(path));
}

void HttpServer::setResponse(const QByteArray &path, const Response &response)
{
    m_responses.insert(path, response);
}

void HttpServer::setPage(const QByteArray &path, const QByteArray &html)
{
    Response response;
    response.body = html;
    setResponse(path, response);
}

QList<HttpServer::Request> HttpServer::requestsFor(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void HttpServer::handleConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handleReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpServer::handleReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = line.mid(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);
        m_requests.append(request);
        Q_EMIT requestReceived(request);

        const QByteArray path = request.path.left(request.path.indexOf('?'));
        const auto found = m_responses.constFind(path.isEmpty() ? request.path : path);
        QByteArray reply;
        if (found == m_responses.constEnd()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
            socket->write(reply);
            continue;
        }
        const Response &response = *found;
        reply = "HTTP/1.1 200 OK\r\nContent-Type: " + response.contentType
                + "\r\nCache-Control: no-store\r\n";
        for (const QByteArray &header : response.headers)
            reply += header + "\r\n";
        if (response.withoutLength) {
            reply += "Connection: close\r\n\r\n" + response.body;
            socket->write(reply);
            socket->disconnectFromHost();
            return;
        }
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n"
                 + response.body;
        socket->write(reply);
    }
}
