// Main world, before any page script: defines myextension.delphicallback. Each call is reduced to
// what the native side reads (the integer test of the command id, the text of the second
// argument) and handed to the isolated world, which carries it to the shell in order.
var myextension;
if (!myextension)
    myextension = {};
(function () {
    'use strict';
    // A carried text becomes four hexadecimal digits a character; the engine drops request
    // addresses above 2 MiB, so longer texts are refused whole rather than cut.
    var maxTextLength = 500000;
    var port = null;
    var pending = [];
    var consoleError = console.error.bind(console);
    var isInteger = function (value) {
        return typeof value === 'number' && (value | 0) === value && !Object.is(value, -0);
    };
    var textOf = function (value) {
        if (typeof value === 'string')
            return value;
        if (typeof value === 'number')
            return String(value);
        return '';
    };
    window.addEventListener('message', function (event) {
        if (port !== null || event.data !== 'orvane-bridge-port' || event.ports.length !== 1)
            return;
        event.stopImmediatePropagation();
        port = event.ports[0];
        pending.forEach(function (call) { port.postMessage(call); });
        pending = [];
    }, true);
    myextension.delphicallback = function (cmdid, sjson) {
        var call = {
            f: 'delphicallback',
            i: isInteger(cmdid) ? cmdid : null,
            s: textOf(sjson)
        };
        if (call.s.length > maxTextLength) {
            consoleError('myextension.delphicallback: the text of this call has ' + call.s.length
                         + ' characters, more than the ' + maxTextLength
                         + ' that can be carried; the call was not sent.');
            return;
        }
        if (port !== null)
            port.postMessage(call);
        else
            pending.push(call);
    };
})();
