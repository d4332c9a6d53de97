#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class TIniprocess;

// The customer pole display on a serial port (2400 baud, 8N1, no flow control, DTR and RTS
// off). It only receives: reset is ESC "QA0.00" CR, an amount is ESC "QA" <amount> CR.
class CustomerDisplay : public QObject
{
    Q_OBJECT

public:
    explicit CustomerDisplay(QObject *parent = nullptr);
    ~CustomerDisplay() override;

    // Opens the port named by "Com" (0: no display) and resets the display. Fails silently.
    void OpenCustomerDisplay(const TIniprocess &ini);
    // As OpenCustomerDisplay, for port COM<comNumber> or the device standing for it; returns
    // whether the display is now open.
    bool open(int comNumber, const QString &device);
    // Resets the display and closes the port, when open.
    void CloseCustomerDisplay();
    // Each raises ServiceError carrying the port's error when a write fails. When the device is
    // gone, the port is closed and later commands send nothing.
    void ResetCustomerDisplay();
    void ShowPayAmount(const QString &amountText);

    // The number of the port on which the display is open, 0 when none.
    int DLLshowComi() const { return m_DLLshowComi; }

    // "COM<n>" on Windows; elsewhere the device that stands for it: "Device" when set,
    // else /dev/ttyS<n-1>, and no name at all below 1.
    static QString portNameFor(int comNumber, const QString &device);

private:
    void write(const QByteArray &bytes);
    QString failureText() const;
    void handleError();

    QSerialPort *ComPort1;
    int m_DLLshowComi = 0;
};
