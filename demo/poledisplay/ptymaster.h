#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A new pseudo-terminal whose slave side stands in for the display's serial port. The slave is
// held open here too, so the line does not hang up while no program has it open.
class PtyMaster : public QObject
{
    Q_OBJECT

public:
    explicit PtyMaster(QObject *parent = nullptr);
    ~PtyMaster() override;

    bool open();
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_errorString; }

Q_SIGNALS:
    void received(const QByteArray &bytes);

private:
    bool fail(const char *what);
    void readAvailable();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_errorString;
    QSocketNotifier *m_notifier = nullptr;
};
