// Calls 2003 paced, then in a burst, timestamping each call with the page's clock, and reports
// the times to the bench server. In the shell the calls go through myextension; in a browser
// without it (the baseline) each goes to the bench server instead, one request at a time as the
// shell's bridge carries them, so both are measured the same way.
(function () {
    'use strict';
    var params = new URLSearchParams(location.search);
    var paced = Number(params.get('n') || 1000);
    var interval = Number(params.get('interval') || 10);
    var burst = Number(params.get('burst') || 1000);
    var settle = Number(params.get('settle') || 1000);
    var state = document.getElementById('state');

    function now() {
        return performance.timeOrigin + performance.now();
    }

    var queue = [];
    var busy = false;
    function sendNextToServer() {
        if (busy || queue.length === 0)
            return;
        busy = true;
        var request = new XMLHttpRequest();
        request.onloadend = function () {
            busy = false;
            sendNextToServer();
        };
        request.open('GET', '/bench/call?a=' + encodeURIComponent(queue.shift()), true);
        request.send();
    }
    function send(amount) {
        if (window.myextension) {
            window.myextension.delphicallback(2003, amount);
        } else {
            queue.push(amount);
            sendNextToServer();
        }
    }

    function get(url) {
        return fetch(url, { cache: 'no-store' }).then(function (response) {
            return response.text();
        });
    }

    // The page's clock against the server's: the offset of the round trip with the least delay.
    function calibrate(rounds, samples) {
        if (rounds === 0)
            return Promise.resolve(samples);
        var before = now();
        return get('/bench/clock').then(function (text) {
            samples.push([before, Number(text), now()]);
            return calibrate(rounds - 1, samples);
        });
    }

    var result = { visibility: document.visibilityState };

    function runPaced(done) {
        var times = [];
        var i = 0;
        function step() {
            times.push(now());
            send(String(i + 1));
            i += 1;
            if (i < paced)
                setTimeout(step, interval);
            else
                done(times);
        }
        step();
    }

    function runBurst() {
        var times = new Array(burst);
        for (var j = 0; j < burst; ++j) {
            times[j] = now();
            send(String(100001 + j));
        }
        return times;
    }

    function report() {
        state.textContent = 'reporting';
        fetch('/bench/result', { method: 'POST', body: JSON.stringify(result) }).then(function () {
            state.textContent = 'done';
        });
    }

    window.addEventListener('load', function () {
        setTimeout(function () {
            calibrate(20, []).then(function (samples) {
                result.clock = samples;
                state.textContent = 'paced';
                runPaced(function (times) {
                    result.paced = times;
                    setTimeout(function () {
                        state.textContent = 'burst';
                        result.burst = runBurst();
                        report();
                    }, 300);
                });
            });
        }, settle);
    });
})();
