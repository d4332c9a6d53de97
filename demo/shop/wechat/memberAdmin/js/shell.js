// Reaches the counter shell, which injects myextension into every frame before page scripts run.
// In an ordinary browser there is no shell: nothing is sent and the pages work on their own.
var shopShell = (function () {
    'use strict';
    var commands = {
        loginPageLoaded: 2001,
        loginForgetPassword: 2002,
        amountToPay: 2003,
        paid: 2004,
        loginRememberPassword: 2005,
        cancelled: 2006
    };

    // Returns whether the shell took the command; a failing shell must not stop the page.
    function send(cmdid, sjson) {
        if (window.myextension) {
            try {
                window.myextension.delphicallback(cmdid, sjson);
                return true;
            } catch (error) {
                console.error('The counter shell refused command ' + cmdid + ':', error);
            }
        }
        return false;
    }

    return {
        commands: commands,
        send: send,
        present: function () { return Boolean(window.myextension); }
    };
})();
