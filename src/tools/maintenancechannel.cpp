/*
 * Serves the maintenance socket. The constructor starts listening, and handleConnection checks
 * each new client's peer credentials and arms a timeout. handleRequest then reads one line, maps
 * it to a message, posts that message to the window as an event and replies. Each connection
 * carries one request: the reply closes it, and the disconnection deletes the socket.
 */
#include "maintenancechannel.h"

#include "maintenancemessages.h"
#include "ui/windowmessages.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bytes accepted without a newline before the request is refused; readLine is given one more
// because its limit counts the terminating zero.
constexpr int maxRequestBytes = 64;
// A client still connected after this time is cut off, whether or not it has sent anything.
constexpr int requestTimeoutMs = 5000;

// The socket file is private to the user already; the peer's credentials make sure of it.
bool isSameUser(const QLocalSocket *socket)
{
    // SO_PEERCRED fills in the connecting process's user id; if the query fails, the client is
    // refused.
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

void reply(QLocalSocket *socket, const QByteArray &answer)
{
    // The newline lets a client read the answer as a line. disconnectFromServer first flushes
    // pending data, then closes.
    socket->write(answer + '\n');
    socket->disconnectFromServer();
}

} // namespace

MaintenanceChannel::MaintenanceChannel(QObject *window)
    : QObject(window)
    , m_window(window)
    , m_server(new QLocalServer(this))
{
    // UserAccessOption limits the socket file to the owning user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &MaintenanceChannel::handleConnection);
    if (!listen()) {
        qWarning().noquote() << QStringLiteral("The maintenance socket %1 is not offered: %2")
                                        .arg(maintenanceSocketPath(), m_server->errorString());
    }
}

MaintenanceChannel::~MaintenanceChannel()
{
    m_server->close();
}

// Example: a socket file left by a shell that crashed. listen fails with AddressInUseError, the
// probe gets no connection within one second, the file is removed and listening is tried once
// more.
bool MaintenanceChannel::listen()
{
    const QString path = maintenanceSocketPath();
    if (m_server->listen(path))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // A socket left by a shell that ended without closing it is taken over; a live one is not.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void MaintenanceChannel::handleConnection()
{
    // Takes every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Refused, timed-out and answered sockets are all freed through this one connection.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket)) {
            socket->abort();
            continue;
        }
        // The socket is the timer's context, so the timer is dropped once the socket is deleted.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { handleRequest(socket); });
    }
}

void MaintenanceChannel::handleRequest(QLocalSocket *socket)
{
    // A partial line waits for more data unless it is already longer than the limit.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestBytes)
            reply(socket, "ERROR request too long");
        return;
    }
    const QString request = QString::fromUtf8(socket->readLine(maxRequestBytes + 1));
    const std::optional<int> message = maintenanceMessageFromText(request);
    if (!message) {
        reply(socket, "ERROR not a maintenance message");
        return;
    }
    // Posted, not sent, so the window handles the message in a later turn of its event loop. The
    // event queue takes ownership of the event.
    QCoreApplication::postEvent(m_window, new OrvaneMessageEvent(OrvaneMessage(*message)));
    reply(socket, "OK");
}
