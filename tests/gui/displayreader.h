#pragma once

#include "support/pty.h"

#include <QDeadlineTimer>
#include <QTest>

// What the pole display receives, read while the event loop runs: the shell under test (or the
// test's own page server) works on this same thread.
inline QByteArray readDisplay(PseudoTerminal &pty, int count, int timeoutMs = 10000)
{
    QByteArray received;
    QDeadlineTimer deadline(timeoutMs);
    while (received.size() < count && !deadline.hasExpired()) {
        received += pty.readAvailable(0);
        if (received.size() < count)
            QTest::qWait(5);
    }
    return received;
}
