#include "displayprotocol.h"

namespace {

constexpr char Esc = '\x1b';
constexpr char Cr = '\r';

} // namespace

QStringList DisplayProtocol::feed(QByteArrayView bytes)
{
    QStringList shown;
    for (const char byte : bytes) {
        // ESC starts a new command wherever it comes, so a command cut short does not swallow
        // the next one.
        if (byte == Esc) {
            m_state = State::Escape;
            continue;
        }
        switch (m_state) {
        case State::Idle:
            break;
        case State::Escape:
            m_state = byte == 'Q' ? State::EscapeQ : State::Idle;
            break;
        case State::EscapeQ:
            m_state = byte == 'A' ? State::Text : State::Idle;
            m_text.clear();
            break;
        case State::Text: {
            if (byte == Cr) {
                m_amount = m_text;
                m_shown = true;
                shown.append(m_amount);
                m_state = State::Idle;
                break;
            }
            const auto code = static_cast<unsigned char>(byte);
            // Control codes have no glyph; characters past the end of the line are lost.
            if (code >= 0x20 && code != 0x7f && m_text.size() < Columns)
                m_text.append(QChar::fromLatin1(byte));
            break;
        }
        }
    }
    return shown;
}

QString DisplayProtocol::upperLine() const
{
    return (m_shown ? QStringLiteral("TOTAL") : QString()).leftJustified(Columns);
}

QString DisplayProtocol::lowerLine() const
{
    return m_amount.rightJustified(Columns);
}
