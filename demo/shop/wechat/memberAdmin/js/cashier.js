(function () {
    'use strict';

    var amount = document.getElementById('PayAmount');
    var message = document.getElementById('PayMessage');
    var log = document.getElementById('SentLog');
    var logEmpty = document.getElementById('SentLogEmpty');
    var status = document.getElementById('DisplayStatus');
    var maxLogEntries = 50;
    var amountPattern = /^\d+(\.\d{1,2})?$/;

    if (shopShell.present()) {
        status.textContent = 'Pole display linked';
        status.classList.add('on');
    } else {
        status.title = 'Opened in an ordinary browser: nothing reaches the pole display.';
    }

    function showMessage(text) {
        message.textContent = text;
        message.hidden = !text;
    }

    function record(cmdid, label, sjson) {
        var sent = shopShell.send(cmdid, sjson);
        var entry = document.createElement('li');
        var time = document.createElement('time');
        time.textContent = new Date().toLocaleTimeString();
        var text = document.createElement('span');
        text.textContent = cmdid + ' ' + label + (sjson ? ' "' + sjson + '"' : '');
        var state = document.createElement('em');
        state.textContent = sent ? 'sent' : 'not sent';
        state.className = sent ? 'sent' : 'unsent';
        entry.append(time, text, state);
        log.prepend(entry);
        while (log.children.length > maxLogEntries)
            log.lastElementChild.remove();
        logEmpty.hidden = true;
    }

    // Sums in cents so that 4.20 + 3.50 is 7.70 and not 7.699999.
    function cents(text) {
        return amountPattern.test(text) ? Math.round(parseFloat(text) * 100) : 0;
    }

    document.querySelectorAll('.product').forEach(function (product) {
        product.addEventListener('click', function () {
            var total = cents(amount.value.trim()) + cents(product.dataset.price);
            amount.value = (total / 100).toFixed(2);
            showMessage('');
        });
    });

    document.getElementById('RequestPayment').addEventListener('click', function () {
        var text = amount.value.trim();
        if (!amountPattern.test(text) || cents(text) === 0) {
            showMessage('Enter an amount such as 12.5 or add products.');
            amount.focus();
            return;
        }
        showMessage('');
        record(shopShell.commands.amountToPay, 'amount to pay', text);
    });

    document.getElementById('PaidButton').addEventListener('click', function () {
        record(shopShell.commands.paid, 'paid', '');
        amount.value = '';
        showMessage('');
    });

    document.getElementById('CancelButton').addEventListener('click', function () {
        record(shopShell.commands.cancelled, 'cancelled', '');
        amount.value = '';
        showMessage('');
    });
})();
