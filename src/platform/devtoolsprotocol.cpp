/*
 * Runs a DevTools protocol client inside the process: the hidden DevToolsClientPage, or the user's
 * front end while one exists, is made the inspected page's DevTools page. Commands go in as
 * JavaScript calls to DevToolsHost.sendMessageToEmbedder, and replies and events come back through
 * the hook script as console messages that start with a per-instance tag. current() chooses the
 * page that carries the session, and every switch of page calls startSession(), which clears
 * readiness and fails unanswered callbacks. After the current page loads, a probe command is
 * posted; its answer marks the session ready, sends the queued commands and emits ready().
 */
#include "devtoolsprotocol.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <climits>
#include <utility>

namespace {

// The engine's own front end numbers its commands from 1; ours never meet them.
constexpr int firstOwnId = 1 << 30;

// Aborts the process through qFatal when the resource cannot be opened. The script runs at
// document creation, before the page's own scripts, and only in the main frame.
QWebEngineScript hookScript(const QString &tag)
{
    QFile file(QStringLiteral(":/devtools/devtools_hook.js"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The developer tools hook script is missing");
    QWebEngineScript script;
    script.setName(QStringLiteral("devtools_hook"));
    // Every occurrence of @TAG@ becomes this protocol's tag, so each instance only hears the
    // messages meant for it.
    script.setSourceCode(QString::fromUtf8(file.readAll()).replace(QStringLiteral("@TAG@"), tag));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// Keeps the hidden page to the front end's document: its scripts would build the engine's whole
// DevTools application, which nobody sees there and which would enable every domain.
class DocumentOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // Only the main-frame document request passes. The interceptor is installed on the hidden
        // page only, so the user's front end loads normally.
        if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            info.block(true);
    }
};

} // namespace

// A page that the engine makes a DevTools front end: the hidden one, or the user's own tools.
// The hook script hands the protocol's messages to it as tagged console messages.
class DevToolsClientPage : public QWebEnginePage
{
public:
    // Uses protocol as the context of the loadFinished connection, so the connection goes away
    // with the protocol.
    DevToolsClientPage(DevToolsProtocol *protocol, QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_protocol(protocol)
        , m_tag(protocol->m_tag)
    {
        scripts().insert(hookScript(m_tag));
        connect(this, &QWebEnginePage::loadFinished, protocol, [this, protocol](bool ok) {
            protocol->clientLoaded(this, ok);
        });
    }

    // Detaches from the inspected page if this page is still its DevTools page.
    ~DevToolsClientPage() override
    {
        if (inspectedPage())
            setInspectedPage(nullptr);
    }

protected:
    // Forwards only messages that start with the tag, with the tag cut off. Once the protocol is
    // gone, m_protocol is null and nothing is forwarded.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                  const QString &message,
                                  int lineNumber,
                                  const QString &sourceID) override
    {
        Q_UNUSED(level);
        Q_UNUSED(lineNumber);
        Q_UNUSED(sourceID);
        // The front end's own console output is of no use to the shell.
        if (m_protocol && message.startsWith(m_tag))
            m_protocol->messageReceived(this, message.mid(m_tag.size()));
    }

private:
    // A QPointer, because a front-end page belongs to the caller's parent and can outlive the
    // protocol.
    QPointer<DevToolsProtocol> m_protocol;
    QString m_tag;
};

// The tag is a fresh UUID followed by ':', so it differs for each instance.
DevToolsProtocol::DevToolsProtocol(QWebEnginePage *inspected, QObject *parent)
    : QObject(parent)
    , m_inspected(inspected)
    , m_tag(QUuid::createUuid().toString(QUuid::WithoutBraces) + u':')
    , m_nextId(firstOwnId)
{
    // Has no Qt parent: m_hidden owns it and the destructor deletes it.
    m_hidden = new DevToolsClientPage(this, inspected->profile(), nullptr);
    m_hidden->setUrlRequestInterceptor(new DocumentOnly(this));
    QWebEngineSettings *settings = m_hidden->settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The hidden front end starts a renderer of its own: it attaches once the first page has
    // loaded, so that it does not slow the shell's start. Commands sent before wait for it.
    m_attachAfterFirstPage = connect(inspected, &QWebEnginePage::loadFinished, this, [this] {
        // Loads of an empty or about: address do not count; the connection stays until a real page
        // has loaded.
        const QUrl address = m_inspected ? m_inspected->url() : QUrl();
        if (address.isEmpty() || address.scheme() == u"about")
            return;
        // Disconnects at once, so the hidden page is attached at most once from here.
        disconnect(m_attachAfterFirstPage);
        // Skips the attach if the user's tools, or any other DevTools page, is already attached.
        if (!m_frontEnd && !m_inspected->devToolsPage())
            attachHiddenPage();
    });
}

DevToolsProtocol::~DevToolsProtocol()
{
    // Its destructor detaches it from the inspected page first.
    delete m_hidden;
}

bool DevToolsProtocol::isReady() const
{
    return m_ready;
}

void DevToolsProtocol::sendCommand(const QString &method,
                                   const QJsonObject &params,
                                   ResultCallback callback)
{
    Command command{m_nextId, method, params, std::move(callback)};
    // After INT_MAX the counter wraps to firstOwnId, never down into the front end's low ids.
    m_nextId = m_nextId == INT_MAX ? firstOwnId : m_nextId + 1;
    // The queued command's id is not kept: on flush it goes through sendCommand again and gets a
    // new one.
    if (!m_ready) {
        m_waiting.append(std::move(command));
        return;
    }
    // A command without a callback is still posted, but its answer is dropped.
    if (command.callback)
        m_sent.insert(command.id, command.callback);
    post(command);
}

QWebEnginePage *DevToolsProtocol::createFrontEndPage(QObject *parent)
{
    auto *page
            = new DevToolsClientPage(this, m_inspected ? m_inspected->profile() : nullptr, parent);
    // Set before setDevToolsPage, so current() already returns this page for its load and
    // messages.
    m_frontEnd = page;
    connect(page, &QObject::destroyed, this, [this] {
        // A non-null m_frontEnd means a newer front end has taken over, so its session is left
        // alone.
        if (m_frontEnd)
            return;
        startSession();
        // Once the page is gone, outside its destruction.
        QTimer::singleShot(0, this, [this] {
            // Checks again, because a front end may have opened, or another DevTools page been
            // set, before the timer fires.
            if (!m_frontEnd && m_inspected && !m_inspected->devToolsPage())
                attachHiddenPage();
        });
    });
    if (m_inspected)
        m_inspected->setDevToolsPage(page);
    // The session becomes ready only after this page loads and the probe is answered.
    startSession();
    return page;
}

bool DevToolsProtocol::isFrontEndOpen() const
{
    return !m_frontEnd.isNull();
}

DevToolsClientPage *DevToolsProtocol::current() const
{
    return m_frontEnd ? m_frontEnd.data() : m_hidden;
}

void DevToolsProtocol::attachHiddenPage()
{
    if (m_inspected)
        m_inspected->setDevToolsPage(m_hidden);
    startSession();
}

void DevToolsProtocol::startSession()
{
    // Queued commands in m_waiting are kept for the next session. Only callbacks already sent are
    // failed, each with an empty result.
    m_ready = false;
    m_probeId = -1;
    // Takes the hash first, so callbacks that send new commands do not change it while it is
    // iterated.
    const QHash<int, ResultCallback> unanswered = std::exchange(m_sent, {});
    for (const ResultCallback &callback : unanswered)
        callback({}, QStringLiteral("The developer tools session ended"));
}

void DevToolsProtocol::clientLoaded(DevToolsClientPage *page, bool ok)
{
    // Ignores loads of a page that no longer carries the session, such as the hidden page after
    // the user's tools opened.
    if (page != current())
        return;
    // On a failed load the session stays not ready, and queued commands keep waiting.
    if (!ok) {
        qWarning("The developer tools front end did not load");
        return;
    }
    // The engine attaches the session while the front end loads; the first answer proves it.
    m_probeId = m_nextId;
    m_nextId = m_nextId == INT_MAX ? firstOwnId : m_nextId + 1;
    // The probe has no callback: messageReceived recognises it by m_probeId.
    post({m_probeId, QStringLiteral("Page.getFrameTree"), {}, {}});
}

void DevToolsProtocol::messageReceived(DevToolsClientPage *page, const QString &text)
{
    if (page != current())
        return;
    // Text that is not a JSON object gives an empty object, hence id -1, which matches no
    // callback.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    if (const QJsonValue method = message.value(u"method"); method.isString()) {
        Q_EMIT eventReceived(method.toString(), message.value(u"params").toObject());
        return;
    }
    const int id = message.value(u"id").toInt(-1);
    // The probe's answer opens the session. Ids below firstOwnId belong to the front end and never
    // match.
    if (id >= firstOwnId && id == m_probeId) {
        m_probeId = -1;
        m_ready = true;
        const QList<Command> waiting = std::exchange(m_waiting, {});
        for (const Command &command : waiting)
            sendCommand(command.method, command.params, command.callback);
        Q_EMIT ready();
        return;
    }
    // take() removes the entry, so each callback runs once. Answers to the front end's own
    // commands find none. On success the error text is empty.
    const ResultCallback callback = m_sent.take(id);
    if (callback)
        callback(message.value(u"result").toObject(),
                 message.value(u"error").toObject().value(u"message").toString());
}

void DevToolsProtocol::post(const Command &command)
{
    // Three layers. The protocol message is serialised to text and becomes the only parameter of a
    // dispatchProtocolMessage message with id 0. That message is serialised again and put in a
    // one-element JSON array, whose compact text is a valid JavaScript literal; [0] yields the
    // string with all quoting done by QJsonDocument.
    const QJsonObject message{{QStringLiteral("id"), command.id},
                              {QStringLiteral("method"), command.method},
                              {QStringLiteral("params"), command.params}};
    const QJsonObject toEmbedder{
            {QStringLiteral("id"), 0},
            {QStringLiteral("method"), QStringLiteral("dispatchProtocolMessage")},
            {QStringLiteral("params"),
             QJsonArray{QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))}}};
    const QByteArray literal
            = QJsonDocument(QJsonArray{QString::fromUtf8(
                                    QJsonDocument(toEmbedder).toJson(QJsonDocument::Compact))})
                      .toJson(QJsonDocument::Compact);
    current()->runJavaScript(QStringLiteral("DevToolsHost.sendMessageToEmbedder(%1[0])")
                                     .arg(QString::fromUtf8(literal)),
                             QWebEngineScript::MainWorld);
}
