#pragma once

#include <QString>

#include <stdexcept>

// The error a shop service raises; its text is exactly the one the design gives
// ("Unable to write to %s", "Error: not a Hex String", ...).
class ServiceError : public std::runtime_error
{
public:
    explicit ServiceError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
