// Runs in the DevTools front-end page before anything else: takes the protocol messages that the
// engine hands to the front end, passes the shell's own (its answers and every event) to the shell
// as tagged console messages, and lets the engine's front end, when one is loaded, see everything
// else. The shell sends its commands with ids from 2^30 up, which the front end never uses.
(function () {
    'use strict';
    var tag = '@TAG@';
    var ownAnswer = /^\{"id":(\d+)/;
    var frontEnd = null;
    var frontEndDispatch = null;
    var chunks = '';
    var chunksSize = 0;
    var dispatchMessage = function (message) {
        var answer = ownAnswer.exec(message);
        var own = answer !== null && Number(answer[1]) >= 1073741824;
        if (own || answer === null)
            console.debug(tag + message);
        if (!own && frontEndDispatch !== null)
            frontEndDispatch(message);
    };
    var dispatchMessageChunk = function (chunk, size) {
        if (size) {
            chunks = '';
            chunksSize = size;
        }
        chunks += chunk;
        if (chunks.length >= chunksSize) {
            var message = chunks;
            chunks = '';
            dispatchMessage(message);
        }
    };
    var hidden = {dispatchMessage: dispatchMessage, dispatchMessageChunk: dispatchMessageChunk};
    Object.defineProperty(window, 'InspectorFrontendAPI', {
        get: function () {
            return frontEnd !== null ? frontEnd : hidden;
        },
        set: function (api) {
            frontEndDispatch = api.dispatchMessage.bind(api);
            api.dispatchMessage = dispatchMessage;
            api.dispatchMessageChunk = dispatchMessageChunk;
            frontEnd = api;
        }
    });
})();
