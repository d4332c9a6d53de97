#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;

// Lets other programs of the same user post the maintenance messages to the main window, as
// window messages do on Windows: a local socket in the user's runtime folder that only this
// user can reach. A client sends one message, by name or number, on one line, and reads
// "OK" or "ERROR <reason>" back. No other message can be posted through it.
class MaintenanceChannel : public QObject
{
    Q_OBJECT

public:
    // Messages go to `window`; listening starts at once. Another running shell of the user
    // keeps the socket: this one then offers none.
    explicit MaintenanceChannel(QObject *window);
    ~MaintenanceChannel() override;

private:
    bool listen();
    void handleConnection();
    void handleRequest(QLocalSocket *socket);

    QObject *m_window;
    QLocalServer *m_server;
};
