#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DevToolsClientPage;
class QWebEnginePage;

// A Chrome DevTools Protocol client attached in-process to a page, through a hidden DevTools
// page of our own: no debugging port is ever opened. It sees the page's protocol events (network
// headers with their frame ids, the frame tree) and can send commands.
//
// A page has one DevTools page. While the user's own developer tools are open (a page made by
// createFrontEndPage()), the protocol goes on through them, in their session; when they close it
// goes back to the hidden page. Each change starts a new session: ready() comes again, and the
// domains that a client needs must be enabled again then.
class DevToolsProtocol : public QObject
{
    Q_OBJECT

public:
    using ResultCallback = std::function<void(const QJsonObject &result, const QString &error)>;

    explicit DevToolsProtocol(QWebEnginePage *inspected, QObject *parent = nullptr);
    ~DevToolsProtocol() override;

    bool isReady() const;
    // Sends one command; `callback` runs once with its result, or with an error text. Commands
    // sent while no session is ready wait for the next one.
    void sendCommand(const QString &method, const QJsonObject &params, ResultCallback callback);

    // A page for a view that shows the engine's developer tools for the inspected page; it is
    // made the inspected page's DevTools page at once. Deleting it hands the protocol back to
    // the hidden page.
    QWebEnginePage *createFrontEndPage(QObject *parent);
    // True while the user's developer tools carry the protocol: they enable the domains they
    // show with their own settings, in the same session.
    bool isFrontEndOpen() const;

Q_SIGNALS:
    void ready();
    void eventReceived(const QString &method, const QJsonObject &params);

private:
    friend class DevToolsClientPage;

    struct Command
    {
        int id;
        QString method;
        QJsonObject params;
        ResultCallback callback;
    };

    DevToolsClientPage *current() const;
    void attachHiddenPage();
    void startSession();
    void clientLoaded(DevToolsClientPage *page, bool ok);
    void messageReceived(DevToolsClientPage *page, const QString &text);
    void post(const Command &command);

    QPointer<QWebEnginePage> m_inspected;
    DevToolsClientPage *m_hidden = nullptr;
    QPointer<DevToolsClientPage> m_frontEnd;
    QMetaObject::Connection m_attachAfterFirstPage;
    QString m_tag;
    bool m_ready = false;
    int m_probeId = -1;
    int m_nextId;
    QList<Command> m_waiting;
    QHash<int, ResultCallback> m_sent;
};
