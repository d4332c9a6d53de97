#include "customerdisplay.h"

#include "payamount.h"
#include "serviceerror.h"
#include "uIniprocess.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QScopeGuard>
#include <QSerialPort>

namespace {

// The reset always shows 0.00 with a full stop, whatever the locale.
const char ResetCommand[] = "\x1bQA0.00\r";

QByteArray amountCommand(const QString &amount)
{
    QByteArray bytes = QByteArrayLiteral("\x1bQA");
    bytes.reserve(bytes.size() + amount.size() + 1);
    for (const QChar c : amount)
        bytes.append(char(c.unicode() & 0xFF));
    bytes.append('\r');
    return bytes;
}

} // namespace

CustomerDisplay::CustomerDisplay(QObject *parent)
    : QObject(parent)
    , ComPort1(new QSerialPort(this))
{
    connect(ComPort1, &QSerialPort::errorOccurred, this, &CustomerDisplay::handleError);
}

CustomerDisplay::~CustomerDisplay() = default;

void CustomerDisplay::OpenCustomerDisplay(const TIniprocess &ini)
{
    open(ini.Showcomi(), ini.ShowDevice());
}

bool CustomerDisplay::open(int comNumber, const QString &device)
{
    ComPort1->close();
    m_DLLshowComi = 0;
    if (comNumber == 0)
        return false;

    ComPort1->setPortName(portNameFor(comNumber, device));
    if (!ComPort1->open(QIODevice::ReadWrite))
        return false;
    const bool configured = ComPort1->setBaudRate(2400) && ComPort1->setDataBits(QSerialPort::Data8)
                            && ComPort1->setParity(QSerialPort::NoParity)
                            && ComPort1->setStopBits(QSerialPort::OneStop)
                            && ComPort1->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured || !ComPort1->isOpen()) {
        ComPort1->close();
        return false;
    }
    // A port without modem lines (a pseudo-terminal) refuses these and still carries the data.
    ComPort1->setDataTerminalReady(false);
    ComPort1->setRequestToSend(false);
    ComPort1->clearError();

    m_DLLshowComi = comNumber;
    try {
        ResetCustomerDisplay();
    } catch (const ServiceError &) {
        m_DLLshowComi = 0;
        ComPort1->close();
        return false;
    }
    return true;
}

void CustomerDisplay::CloseCustomerDisplay()
{
    if (!ComPort1->isOpen())
        return;
    const auto closePort = qScopeGuard([this] {
        m_DLLshowComi = 0;
        ComPort1->close();
    });
    ResetCustomerDisplay();
}

void CustomerDisplay::ResetCustomerDisplay()
{
    write(QByteArray(ResetCommand));
}

void CustomerDisplay::ShowPayAmount(const QString &amountText)
{
    if (m_DLLshowComi == 0 || amountText.isEmpty())
        return;
    write(amountCommand(formatPayAmount(amountText, QLocale::system())));
}

QString CustomerDisplay::portNameFor(int comNumber, const QString &device)
{
#ifdef Q_OS_WIN
    Q_UNUSED(device)
    return QStringLiteral("COM%1").arg(comNumber);
#else
    if (!device.isEmpty())
        return device;
    if (comNumber < 1)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
#endif
}

void CustomerDisplay::write(const QByteArray &bytes)
{
    if (m_DLLshowComi == 0)
        return;
    ComPort1->clearError();
    const QDeadlineTimer deadline(1000 + 100 * bytes.size());
    bool written = ComPort1->write(bytes) == bytes.size();
    while (written && ComPort1->bytesToWrite() > 0)
        written = ComPort1->waitForBytesWritten(int(deadline.remainingTime()));
    if (written)
        return;

    const QString reason = failureText();
    if (ComPort1->isOpen()) {
        // What did not go out must not be sent in front of the next command.
        ComPort1->clear(QSerialPort::Output);
        ComPort1->clearError();
    }
    throw ServiceError(QStringLiteral("Customer display: ") + reason);
}

QString CustomerDisplay::failureText() const
{
    // The display never sends, so a failed read means the line hung up; Qt's text for that
    // comes from whatever error the system reported last.
    if (ComPort1->error() == QSerialPort::ReadError)
        return QStringLiteral("%1 hung up").arg(ComPort1->portName());
    return ComPort1->errorString();
}

void CustomerDisplay::handleError()
{
    const QSerialPort::SerialPortError error = ComPort1->error();
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    // The device is gone: left open, its endless read notifications would keep the event loop
    // busy, so the display counts as closed from now on.
    m_DLLshowComi = 0;
    ComPort1->close();
}
