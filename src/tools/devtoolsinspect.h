#pragma once

#include <QPoint>

class QWebEnginePage;

// True for the inspection point that inspects no element: a coordinate at the smallest 32-bit
// number.
bool isNoElementPoint(const QPoint &point);

// Makes the developer tools shown in `devToolsPage` inspect the element at `point` of the page
// they inspect (page coordinates). Once the tools' front end has loaded, it asks the page for the
// node at that point and hands it to the front end as if the user had picked it; nothing is sent
// to the page itself. Tries for about 20 seconds while the front end is still starting.
void inspectElementAt(QWebEnginePage *devToolsPage, const QPoint &point);
