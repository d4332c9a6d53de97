(function () {
    'use strict';

    var form = document.getElementById('LoginForm');
    var authCode = document.getElementById('AuthCode');
    var userCode = document.getElementById('UserCode');
    var userPassword = document.getElementById('UserPassword');
    var remember = document.getElementById('RememberPassword');
    var button = document.getElementById('LoginButton');
    var message = document.getElementById('LoginMessage');

    function showMessage(text) {
        message.textContent = text;
        message.hidden = !text;
    }

    // The shell answers by filling AuthCode, UserCode and, when one is saved, UserPassword.
    document.addEventListener('DOMContentLoaded', function () {
        shopShell.send(shopShell.commands.loginPageLoaded, '');
    });

    form.addEventListener('submit', function (event) {
        event.preventDefault();
        showMessage('');
        var sjson = JSON.stringify({
            usercode: userCode.value,
            authcode: authCode.value,
            userpass: userPassword.value
        });
        shopShell.send(remember.checked ? shopShell.commands.loginRememberPassword
                                        : shopShell.commands.loginForgetPassword,
                       sjson);

        button.disabled = true;
        fetch('api/login', {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: sjson
        }).then(function (response) {
            return response.json();
        }).then(function (reply) {
            if (reply.ok) {
                sessionStorage.setItem('member', reply.member);
                window.location.href = 'index.html';
                return;
            }
            showMessage(reply.message || 'Sign-in failed.');
            button.disabled = false;
        }).catch(function () {
            showMessage('The member center could not be reached. Please try again.');
            button.disabled = false;
        });
    });
})();
