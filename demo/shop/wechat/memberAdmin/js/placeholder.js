(function () {
    'use strict';

    var titles = { members: 'Members', recharge: 'Recharge', reports: 'Reports' };
    var section = new URLSearchParams(window.location.search).get('section');
    var title = Object.prototype.hasOwnProperty.call(titles, section) ? titles[section] : 'Section';
    document.getElementById('SectionTitle').textContent = title;
    document.title = title + ' · Tivanta Member Center';
})();
