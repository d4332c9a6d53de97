#pragma once

#include <QByteArray>
#include <QString>

// A real pseudo-terminal pair: the program under test opens slavePath() as its serial port,
// the test reads what arrives on the master side.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Reads until `count` bytes have arrived or `timeoutMs` has passed.
    QByteArray read(int count, int timeoutMs = 2000);
    // Everything that arrives within `quietMs` of silence.
    QByteArray readAvailable(int quietMs = 200);
    // Closes the master side, so the device goes away under the reader.
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
