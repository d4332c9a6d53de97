(function () {
    'use strict';

    var member = sessionStorage.getItem('member');
    if (member)
        document.getElementById('CurrentUser').textContent = member;

    document.getElementById('LogoutLink').addEventListener('click', function () {
        sessionStorage.removeItem('member');
    });

    var items = document.querySelectorAll('.nav-item');
    items.forEach(function (item) {
        item.addEventListener('click', function () {
            items.forEach(function (other) { other.classList.toggle('active', other === item); });
        });
    });
})();
