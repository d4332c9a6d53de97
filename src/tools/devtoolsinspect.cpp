/*
 * Injects a script into the developer tools front end that wraps its inbound dispatcher and its
 * outbound sender. The script asks the backend for the node at a page point and feeds the reply to
 * the front end as an inspect request. inspectElementAt fills the coordinates into the script and
 * runs it in the tools page, leaving the inspected page untouched.
 */
#include "devtoolsinspect.h"

#include <QWebEnginePage>

#include <climits>

namespace {

// Runs in the front end: DevToolsAPI carries the protocol's replies and events in, the front end
// host carries its commands out. Our lookups use ids far above the front end's own; their
// replies are kept from it. The front end shows the node when it asks for it by its backend id.
const char inspectScript[] = R"JS(
(function (x, y) {
    'use strict';
    const api = window.DevToolsAPI;
    const host = window.InspectorFrontendHost;
    if (!api || !host || typeof host.sendMessageToBackend !== 'function')
        return false;
    const firstId = 2000000000;
    const lastAttempt = 80;
    const ourReply = '"id":' + String(firstId).slice(0, -2);
    const retryMs = 250;
    const deliver = api.dispatchMessage;
    const send = host.sendMessageToBackend;
    let attempt = 0;
    let nodeId = 0;
    let shown = false;
    let timer = 0;

    function finish() {
        shown = true;
        clearTimeout(timer);
        api.dispatchMessage = deliver;
        host.sendMessageToBackend = send;
    }
    function retry() {
        clearTimeout(timer);
        timer = setTimeout(lookUp, retryMs);
    }
    function lookUp() {
        if (shown)
            return;
        if (++attempt > lastAttempt) {
            finish();
            return;
        }
        send.call(host, JSON.stringify({id: firstId + attempt, method: 'DOM.getNodeForLocation',
                                        params: {x: x, y: y}}));
        retry();
    }
    api.dispatchMessage = function (message) {
        let reply = null;
        if (typeof message === 'string' && message.indexOf(ourReply) >= 0) {
            try { reply = JSON.parse(message); } catch (e) { reply = null; }
        }
        if (!reply || !(reply.id > firstId && reply.id <= firstId + lastAttempt))
            return deliver.apply(this, arguments);
        if (reply.result && reply.result.backendNodeId && !shown) {
            nodeId = reply.result.backendNodeId;
            deliver.call(api, JSON.stringify({method: 'Overlay.inspectNodeRequested',
                                              params: {backendNodeId: nodeId}}));
        }
    };
    host.sendMessageToBackend = function (message) {
        if (nodeId && typeof message === 'string'
                && message.indexOf('DOM.pushNodesByBackendIdsToFrontend') >= 0) {
            try {
                const ids = JSON.parse(message).params.backendNodeIds || [];
                if (ids.indexOf(nodeId) >= 0)
                    finish();
            } catch (e) {}
        }
        return send.apply(this, arguments);
    };
    lookUp();
    return true;
})(%1, %2)
)JS";

} // namespace

// INT_MIN in either coordinate marks the point as carrying no element, so inspectElementAt does
// nothing for it.
bool isNoElementPoint(const QPoint &point)
{
    return point.x() == INT_MIN || point.y() == INT_MIN;
}

void inspectElementAt(QWebEnginePage *devToolsPage, const QPoint &point)
{
    if (!devToolsPage || isNoElementPoint(point))
        return;
    // The script returns false when the front end API is not present; that result is not read
    // here. Retries happen inside the script once its hooks are installed, every 250 ms for up to
    // 80 attempts (about 20 s). Reply ids fall in firstId+1 to firstId+80, and the text prefilter
    // '"id":20000000' catches them before any JSON parsing.
    devToolsPage->runJavaScript(QString::fromLatin1(inspectScript).arg(point.x()).arg(point.y()));
}
