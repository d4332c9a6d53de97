// Isolated world, before any page script: carries the calls that the main world hands over a
// private message port to the shell, one request at a time so they arrive in order. Page code
// cannot reach this world's objects, and the shell takes the caller's origin from the engine,
// never from anything sent here.
(function () {
    'use strict';
    var channel = new MessageChannel();
    var queue = [];
    var busy = false;
    var hex = function (text) {
        var digits = new Array(text.length);
        for (var i = 0; i < text.length; ++i)
            digits[i] = ('000' + text.charCodeAt(i).toString(16)).slice(-4);
        return digits.join('');
    };
    var sendNext = function () {
        if (busy || queue.length === 0)
            return;
        busy = true;
        var call = queue.shift();
        var address = 'orvane-bridge://call/' + encodeURIComponent(call.f) + '?'
                      + (call.i === null ? '' : 'i=' + call.i + '&') + 's=' + hex(call.s);
        var request = new XMLHttpRequest();
        request.onloadend = function () {
            busy = false;
            sendNext();
        };
        request.open('GET', address, true);
        request.send();
    };
    channel.port1.onmessage = function (event) {
        var call = event.data;
        if (call === null || typeof call !== 'object')
            return;
        queue.push({
            f: String(call.f),
            i: typeof call.i === 'number' && (call.i | 0) === call.i ? call.i : null,
            s: typeof call.s === 'string' ? call.s : ''
        });
        sendNext();
    };
    window.postMessage('orvane-bridge-port', '*', [channel.port2]);
})();
