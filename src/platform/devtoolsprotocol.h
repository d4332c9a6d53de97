#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QWebEnginePage;

// A Chrome DevTools Protocol client attached in-process to a page, through a hidden DevTools
// page of our own: no debugging port is ever opened. It sees the page's protocol events (network
// headers with their frame ids, the frame tree) and can send commands.
class DevToolsProtocol : public QObject
{
    Q_OBJECT

public:
    using ResultCallback = std::function<void(const QJsonObject &result, const QString &error)>;

    explicit DevToolsProtocol(QWebEnginePage *inspected, QObject *parent = nullptr);
    ~DevToolsProtocol() override;

    bool isReady() const;
    // Sends one command; `callback` runs once with its result, or with an error text.
    void sendCommand(const QString &method, const QJsonObject &params, ResultCallback callback);

Q_SIGNALS:
    void ready();
    void eventReceived(const QString &method, const QJsonObject &params);
};
