/*
 * Wraps a pseudo-terminal pair opened in raw mode. The constructor opens both ends and records the
 * slave's path; the code under test opens that path, and the test reads what it wrote through the
 * master descriptor. Both read methods poll with a timeout, so a silent device never blocks a
 * test. Closing the master early makes the device vanish under the other side.
 */
#include "pty.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    // openpty writes the slave's device path into this buffer.
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // The slave stays open here too, so the master reads no hang-up while the program
    // under test has not opened its end yet.
}

PseudoTerminal::~PseudoTerminal()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

void PseudoTerminal::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

QByteArray PseudoTerminal::read(int count, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < count && m_master >= 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            break;
        pollfd pfd{m_master, POLLIN, 0};
        // A timeout or a failed poll goes round again; the loop ends once no time is left.
        if (::poll(&pfd, 1, int(left)) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
    }
    return out;
}

QByteArray PseudoTerminal::readAvailable(int quietMs)
{
    QByteArray out;
    while (m_master >= 0) {
        pollfd pfd{m_master, POLLIN, 0};
        // Returns everything that came before the first silence of quietMs; a read of zero bytes
        // or an error also ends it.
        if (::poll(&pfd, 1, quietMs) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}
