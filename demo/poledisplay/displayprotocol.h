#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// What a 2-line, 20-character customer display shows for the bytes it receives: ESC "QA" <text>
// CR sets the amount on the lower line, under the caption "TOTAL". Unknown bytes and commands
// are ignored; a command may arrive split over several reads.
class DisplayProtocol
{
public:
    static constexpr qsizetype Columns = 20;

    // Takes the next bytes off the line and returns the amounts shown by the commands they
    // complete, in order. Text longer than a line is cut to its first Columns characters.
    QStringList feed(QByteArrayView bytes);

    // The lines as the display shows them, each Columns characters wide; both are blank until
    // the first amount arrives.
    QString upperLine() const;
    QString lowerLine() const;

private:
    enum class State { Idle, Escape, EscapeQ, Text };

    State m_state = State::Idle;
    QString m_text;
    QString m_amount;
    bool m_shown = false;
};
