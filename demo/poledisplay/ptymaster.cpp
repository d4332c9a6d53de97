/*
 * Creates a pseudo-terminal whose slave side a point-of-sale program can open as a serial port.
 * open() allocates the master, unlocks it, opens and holds the slave in raw mode, makes the master
 * non-blocking and watches it with a socket notifier. Each notification drains the master and
 * emits all of the bytes in one received signal. Failures store "step: system error text" in
 * errorString. The destructor closes whatever descriptors open() managed to create, including
 * after a failure partway through.
 */
#include "ptymaster.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyMaster::PtyMaster(QObject *parent)
    : QObject(parent)
{}

PtyMaster::~PtyMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

// Reads errno, so it must be called right after the failing call; it returns false so that callers
// can write "return fail(...)".
bool PtyMaster::fail(const char *what)
{
    m_errorString = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                 QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool PtyMaster::open()
{
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return fail("posix_openpt");
    // grantpt and unlockpt must both succeed before the slave path can be opened.
    if (::grantpt(m_master) != 0)
        return fail("grantpt");
    if (::unlockpt(m_master) != 0)
        return fail("unlockpt");
    const char *name = ::ptsname(m_master);
    if (!name)
        return fail("ptsname");
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0)
        return fail("open slave");
    // The display takes the bytes as they come: no line editing, no CR to NL.
    termios raw{};
    if (::tcgetattr(m_slave, &raw) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&raw);
    // TCSANOW applies raw mode at once, before any program has the port open.
    if (::tcsetattr(m_slave, TCSANOW, &raw) != 0)
        return fail("tcsetattr");
    const int flags = ::fcntl(m_master, F_GETFL);
    // Non-blocking mode lets the drain loop end on EAGAIN instead of hanging inside the notifier
    // callback.
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyMaster::readAvailable);
    return true;
}

void PtyMaster::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    // Reads until the master is empty. With 5000 bytes pending, it reads 4096 and then 904, hits
    // EAGAIN, and emits a single received signal with 5000 bytes.
    for (;;) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, count);
            continue;
        }
        // A read interrupted by a signal is simply retried.
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            // The line is broken for good; a notifier left on would fire without end.
            m_notifier->setEnabled(false);
            fail("read");
        }
        break;
    }
    // A wakeup that read nothing emits nothing.
    if (!bytes.isEmpty())
        Q_EMIT received(bytes);
}
