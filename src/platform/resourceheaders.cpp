/*
 * Reports the HTTP headers that the inspected page's requests and responses carry, using the
 * engine's network events on the developer-tools session. On each session ready, it clears all
 * state, asks for the frame tree to learn the main frame's id, and enables network events. Network
 * events that arrive before that id is known are queued and replayed once it comes. Each request
 * or response event for an http or https address emits its headers. The later wire-headers event
 * either emits a second time for the main frame's latest request or response, or is kept by
 * request id until its event arrives.
 */
#include "resourceheaders.h"

#include "devtoolsprotocol.h"

#include <QJsonObject>
#include <QUrl>

namespace {

// Wire headers whose event never comes (another target's, an older request's), and events from
// before the frame tree, are dropped beyond this many.
constexpr qsizetype earlyHeadersLimit = 64;

// The engine's own data: loads and the page bridge's private scheme carry no headers that went
// anywhere.
bool goesToServer(const QString &url)
{
    // An address that does not parse, or has no scheme, gives an empty scheme and counts as not
    // going to a server.
    const QString scheme = QUrl(url).scheme();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

ResourceHeaderEvents::ResourceHeaderEvents(DevToolsProtocol *protocol, QObject *parent)
    : QObject(parent)
    , m_protocol(protocol)
{
    // Connecting first and then checking isReady covers a session that was ready before this
    // object existed, as well as every later one.
    connect(protocol, &DevToolsProtocol::ready, this, &ResourceHeaderEvents::sessionReady);
    connect(protocol, &DevToolsProtocol::eventReceived, this, &ResourceHeaderEvents::eventReceived);
    if (protocol->isReady())
        sessionReady();
}

HttpHeaders ResourceHeaderEvents::headersOf(const QJsonObject &headers)
{
    // For example, {"Set-Cookie": "a=1\nb=2"} gives two pairs with the same name. A value that is
    // not a string reads as empty and gives one pair with an empty value.
    HttpHeaders pairs;
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        const QStringList values = it.value().toString().split(u'\n');
        for (const QString &value : values)
            pairs.append({it.key(), value});
    }
    return pairs;
}

void ResourceHeaderEvents::sessionReady()
{
    // Request ids and the frame id belong to the previous session, so they are all dropped.
    // Capturing stays false until Network.enable answers.
    m_capturing = false;
    m_mainFrameId.clear();
    m_beforeFrameTree.clear();
    m_latestMainRequest.clear();
    m_latestMainResponse.clear();
    m_earlyRequestHeaders.clear();
    m_earlyResponseHeaders.clear();
    // The main frame keeps its id for the page's life. Events that come before it is known wait
    // for it.
    m_protocol->sendCommand(QStringLiteral("Page.getFrameTree"),
                            {},
                            [this](const QJsonObject &result, const QString &error) {
                                // On error, m_mainFrameId stays empty, so network events keep
                                // queueing up to the limit and nothing is emitted in this session.
                                if (!error.isEmpty())
                                    return;
                                m_mainFrameId = result.value(u"frameTree")
                                                        .toObject()
                                                        .value(u"frame")
                                                        .toObject()
                                                        .value(u"id")
                                                        .toString();
                                // The queue is emptied before replaying. If the tree held no id,
                                // replayed events append to the queue again instead of to the list
                                // being iterated, and a later session never sees them.
                                const auto waiting = std::exchange(m_beforeFrameTree, {});
                                for (const auto &[method, params] : waiting)
                                    eventReceived(method, params);
                            });
    // The hidden session keeps no response bodies; the user's developer tools, which share the
    // session while they are open, keep the engine's default buffers.
    const QJsonObject noBuffers{{QStringLiteral("maxTotalBufferSize"), 0},
                                {QStringLiteral("maxResourceBufferSize"), 0},
                                {QStringLiteral("maxPostDataSize"), 0}};
    // Whether the user's developer tools are open is read only when the command is sent.
    m_protocol->sendCommand(QStringLiteral("Network.enable"),
                            m_protocol->isFrontEndOpen() ? QJsonObject() : noBuffers,
                            [this](const QJsonObject &, const QString &error) {
                                if (!error.isEmpty())
                                    return;
                                // This is set only when the engine accepts the command; a failed
                                // enable leaves isCapturing false.
                                m_capturing = true;
                                Q_EMIT capturing();
                            });
}

bool ResourceHeaderEvents::isCapturing() const
{
    return m_capturing;
}

void ResourceHeaderEvents::eventReceived(const QString &method, const QJsonObject &params)
{
    // Events other than Network ones are not kept while the frame id is unknown, and Network ones
    // past the limit are lost.
    if (m_mainFrameId.isEmpty()) {
        if (method.startsWith(u"Network.") && m_beforeFrameTree.size() < earlyHeadersLimit)
            m_beforeFrameTree.append({method, params});
        return;
    }
    // Other Network methods are ignored.
    if (method == u"Network.requestWillBeSent")
        resourceEvent(params,
                      params.value(u"request").toObject(),
                      m_latestMainRequest,
                      m_earlyRequestHeaders,
                      true);
    else if (method == u"Network.requestWillBeSentExtraInfo")
        headersSent(params.value(u"requestId").toString(),
                    params.value(u"headers").toObject(),
                    m_latestMainRequest,
                    m_earlyRequestHeaders,
                    true);
    else if (method == u"Network.responseReceived")
        resourceEvent(params,
                      params.value(u"response").toObject(),
                      m_latestMainResponse,
                      m_earlyResponseHeaders,
                      false);
    else if (method == u"Network.responseReceivedExtraInfo")
        headersSent(params.value(u"requestId").toString(),
                    params.value(u"headers").toObject(),
                    m_latestMainResponse,
                    m_earlyResponseHeaders,
                    false);
}

// Shared by requests and responses. The caller passes the matching latest-main id, the stash, and
// isRequest to select the signal.
void ResourceHeaderEvents::resourceEvent(const QJsonObject &params,
                                         const QJsonObject &resource,
                                         QString &latestMain,
                                         QHash<QString, HttpHeaders> &early,
                                         bool isRequest)
{
    // A non-server resource also leaves latestMain unchanged, so its wire headers, if any, stay
    // stashed.
    if (!goesToServer(resource.value(u"url").toString()))
        return;
    const QString requestId = params.value(u"requestId").toString();
    const bool isMainFrame = params.value(u"frameId").toString() == m_mainFrameId;
    // Wire headers that came first replace the event's own, and take removes them from the stash.
    // For example, wire headers for id "7" arrive, then requestWillBeSent for "7" emits them once.
    const HttpHeaders headers = early.contains(requestId)
                                        ? early.take(requestId)
                                        : headersOf(resource.value(u"headers").toObject());
    // Recording the id lets the wire-headers event for this main-frame request, arriving later, be
    // emitted directly.
    if (isMainFrame)
        latestMain = requestId;
    if (isRequest)
        Q_EMIT requestHeaders(isMainFrame, headers);
    else
        Q_EMIT responseHeaders(isMainFrame, headers);
}

void ResourceHeaderEvents::headersSent(const QString &requestId,
                                       const QJsonObject &headers,
                                       QString &latestMain,
                                       QHash<QString, HttpHeaders> &early,
                                       bool isRequest)
{
    // Anything but the main frame's latest id waits for its event. At the limit the whole stash is
    // cleared, not only the oldest entry.
    if (requestId != latestMain) {
        if (early.size() >= earlyHeadersLimit)
            early.clear();
        early.insert(requestId, headersOf(headers));
        return;
    }
    // Only the main frame's latest id reaches here, so the signal always says main frame.
    if (isRequest)
        Q_EMIT requestHeaders(true, headersOf(headers));
    else
        Q_EMIT responseHeaders(true, headersOf(headers));
}
