/*
 * Turns SIGTERM and SIGINT into a Qt signal. The handler writes one byte into a socket pair, and a
 * notifier on the other end emits terminationRequested on the main thread. The pipe descriptors
 * are file-level state that every instance shares. If the socket pair cannot be created, the
 * constructor returns early: no handler is installed and both signals keep their default action.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void writeToPipe(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the main thread does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    // SOCK_CLOEXEC keeps the pipe out of the engine processes started from this one.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::handleActivated);
    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps system calls that the signal interrupts from failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The default actions come back before the pipe is closed, so a late signal cannot write to a
    // closed or reused descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::handleActivated()
{
    char byte = 0;
    // Each activation takes one byte; if several signals left several bytes, the notifier fires
    // again for each one.
    [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
    Q_EMIT terminationRequested();
}
