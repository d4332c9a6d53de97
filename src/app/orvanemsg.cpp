// orvane-msg: posts one maintenance message to the running Orvane shell of this user.

#include "tools/maintenancemessages.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

namespace {

// Applies separately to the connection and to each wait for more reply data.
constexpr int timeoutMs = 5000;

int fail(const QString &text)
{
    QTextStream(stderr) << "orvane-msg: " << text << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Exactly one argument must be given, and it must be accepted by maintenanceMessageFromText;
    // anything else prints the usage and exits with code 2.
    if (arguments.size() != 2 || !maintenanceMessageFromText(arguments.at(1))) {
        QTextStream(stderr) << "usage: orvane-msg " << maintenanceMessageNames()
                            << "\n       (or the message's number, 0x8103 to 0x8109)\n";
        return 2;
    }

    QLocalSocket socket;
    const QString path = maintenanceSocketPath();
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return fail(QStringLiteral("no Orvane shell is running for this user (%1: %2)")
                            .arg(path, socket.errorString()));
    // The text is sent as it was typed, not in a parsed form, and a newline ends it.
    socket.write(arguments.at(1).toUtf8() + '\n');
    QByteArray answer;
    // The reply may arrive in pieces; reading stops at the first newline or when a wait times out.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    answer = answer.trimmed();
    // Only "OK" counts as success once the whitespace is trimmed. An empty reply means the shell
    // closed the connection or went quiet.
    if (answer != "OK")
        return fail(answer.isEmpty() ? QStringLiteral("the shell did not answer")
                                     : QStringLiteral("the shell refused the message: %1")
                                               .arg(QString::fromUtf8(answer)));
    return 0;
}
