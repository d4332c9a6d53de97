// Added after the login page's own scripts, so its listener runs right after the page's 2001
// call: sends 2003 with an amount the bench watches for on the display (the 2001 call itself
// shows nothing there), then tells the bench server that the page is ready.
(function () {
    'use strict';
    document.addEventListener('DOMContentLoaded', function () {
        if (window.myextension)
            window.myextension.delphicallback(2003, '7.77');
        fetch('/bench/ready', { method: 'POST', body: '' });
    });
})();
